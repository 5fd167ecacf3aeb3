#include "scripthost/worker/JyJson.h"

#include <js/Array.h>
#include <js/CallAndConstruct.h>
#include <js/CompilationAndEvaluation.h>
#include <js/Conversions.h>
#include <js/GlobalObject.h>
#include <js/JSON.h>
#include <js/PropertyAndElement.h>
#include <js/Realm.h>
#include <js/RealmOptions.h>
#include <js/RootingAPI.h>
#include <js/SourceText.h>
#include <js/String.h>
#include <jsapi.h>
#include <jsfriendapi.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>

#include "platform/CodePage.h"
#include "scripthost/protocol/JsonTextEscapes.h"
#include "scripthost/worker/ScriptContext.h"

namespace qoxa::script {
namespace {

using detail::ScriptContext;

// Our helper script, run in every fresh global: the counting function, and the two
// convenience methods on Object.prototype. Being plain assignments, they are enumerable, so
// every for-in loop lists them: the counting function starts at -2 and Keys drops them.
// The engine's own JSON object is used; the JSON text it writes gets the classic escapes later.
constexpr std::u16string_view kHelperScript =
    u"function get__count(c){var i=-2;for(v in c)i++;return i}\n"
    u"if(typeof Object.prototype.toJSONString!=='function'){"
    u"Object.prototype.toJSONString=function(filter){return JSON.stringify(this,filter)};"
    u"Object.prototype.parseJSON=function(filter){return JSON.parse(this,filter)}}";

constexpr JSClass kGlobalClass = {"global", JSCLASS_GLOBAL_FLAGS, &JS::DefaultGlobalClassOps, nullptr, nullptr,
                                  nullptr};

std::u16string ToUtf16(std::string_view gb18030) { return platform::Gb18030ToUtf16(gb18030); }

std::u16string CopyChars(JSContext* cx, JSString* str) {
  std::u16string chars(JS_GetStringLength(str), u'\0');
  if (!JS_CopyStringChars(cx, mozilla::Range<char16_t>(chars.data(), chars.size()), str)) return {};
  return chars;
}

// A value as a script text literal holding exactly that value.
std::u16string QuotedLiteral(std::u16string_view value) {
  std::u16string out;
  out.reserve(value.size() + 2);
  out += u'\'';
  for (char16_t c : value) {
    switch (c) {
      case u'\\': out += u"\\\\"; break;
      case u'\'': out += u"\\'"; break;
      case u'\n': out += u"\\n"; break;
      case u'\r': out += u"\\r"; break;
      case u'\u2028': out += u"\\u2028"; break;
      case u'\u2029': out += u"\\u2029"; break;
      default: out += c;
    }
  }
  out += u'\'';
  return out;
}

std::u16string NumberLiteral(double number) {
  if (std::isnan(number)) return u"NaN";
  if (std::isinf(number)) return number > 0 ? u"Infinity" : u"-Infinity";
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
  return std::u16string(buffer, result.ptr);
}

std::u16string IndexLiteral(int index) {
  const std::string text = std::to_string(index);
  return std::u16string(text.begin(), text.end());
}

// JSON.parse gives exactly what evaluating a strict JSON text as an expression gives, with one
// difference: an object literal's "__proto__" member sets the prototype instead of making a
// member. Texts that could spell that name (also through \u escapes of its letters) go the
// evaluating way.
bool MayNameProto(std::u16string_view text) {
  const size_t n = text.size();
  for (size_t i = 0; i < n; ++i) {
    const char16_t c = text[i];
    if (c == u'_') {
      if (text.substr(i, 9) == u"__proto__") return true;
    } else if (c == u'\\' && i + 4 < n && text[i + 1] == u'u' && text[i + 2] == u'0' && text[i + 3] == u'0' &&
               text[i + 4] >= u'5' && text[i + 4] <= u'7') {
      return true;
    }
  }
  return false;
}

// The start of JSON.stringify(v) for plain JSON data, written member by member: the same
// brackets, separators and quoted names, and each other value as JSON.stringify writes it alone.
// Stops once it has `n` characters (null when the whole text is shorter) and gives up (null)
// deeper than 512 containers, where the engine's own writer may refuse the value for its depth.
constexpr std::u16string_view kJsonStartFunction =
    u"(function (v, n) {"
    u"  if (v === null || typeof v !== 'object') return null;"
    u"  var out = [], size = 0, stack = [];"
    u"  function put(s) { out.push(s); size += s.length; }"
    u"  function open(o) {"
    u"    if (stack.length === 512) return false;"
    u"    if (Array.isArray(o)) { put('['); stack.push({o: o, k: null, i: 0, n: o.length}); }"
    u"    else { var k = Object.keys(o); put('{'); stack.push({o: o, k: k, i: 0, n: k.length}); }"
    u"    return true;"
    u"  }"
    u"  open(v);"
    u"  while (stack.length > 0 && size < n) {"
    u"    var f = stack[stack.length - 1];"
    u"    if (f.i === f.n) { put(f.k ? '}' : ']'); stack.pop(); continue; }"
    u"    if (f.i > 0) put(',');"
    u"    var x;"
    u"    if (f.k) { put(JSON.stringify(f.k[f.i]) + ':'); x = f.o[f.k[f.i]]; } else x = f.o[f.i];"
    u"    f.i++;"
    u"    if (x !== null && typeof x === 'object') { if (!open(x)) return null; }"
    u"    else put(JSON.stringify(x));"
    u"  }"
    u"  return stack.length > 0 ? out.join('') : null;"
    u"})";

constexpr std::u16string_view kStringifyFunction = u"(function (v) { return JSON.stringify(v); })";

// Characters of the engine's JSON text converted and handed out as one part after the first.
constexpr size_t kLaterPartChars = size_t{1} << 20;

}  // namespace

// One script state: a global of its own on this thread's context. Copies of a JyJson share it.
struct JyJson::State {
  std::shared_ptr<ScriptContext> context;
  JS::PersistentRootedObject global;
  // The variable holds what the JSON reader made of the text, and nothing was set since: plain
  // data, which JSON.stringify writes member by member in the order Object.keys gives.
  bool plainJsonData = false;

  State(std::shared_ptr<ScriptContext> ctx, JSObject* g) : context(std::move(ctx)), global(context->cx(), g) {}
};

namespace {

// The frame of one operation: inside the state's global.
class Session {
 public:
  Session(JSContext* cx, JSObject* global) : cx_(cx), realm_(cx, global) {}

  JSContext* cx() const { return cx_; }

  // Evaluates a program, then runs the promise jobs it queued; a script error gives false.
  bool Eval(std::u16string_view code, JS::MutableHandleValue result) {
    JS::CompileOptions options(cx_);
    options.setFileAndLine("jy", 1);
    JS::SourceText<char16_t> source;
    const bool ok = source.init(cx_, code.data(), code.size(), JS::SourceOwnership::Borrowed) &&
                    JS::Evaluate(cx_, options, source, result);
    if (!ok) {
      JS_ClearPendingException(cx_);
      result.setUndefined();
    }
    // The queue is left empty, so no job of one operation (or one parse) runs in another. A
    // job's errors are dropped like every script error.
    js::RunJobs(cx_);
    JS_ClearPendingException(cx_);
    return ok;
  }
  bool Run(std::u16string_view code) {
    JS::RootedValue ignored(cx_);
    return Eval(code, &ignored);
  }

  // The text of a value: null and undefined give an empty text.
  std::optional<std::u16string> Text(JS::HandleValue value) {
    if (value.isNullOrUndefined()) return std::u16string();
    JS::RootedString str(cx_, JS::ToString(cx_, value));
    if (!str) {
      JS_ClearPendingException(cx_);
      return std::nullopt;
    }
    return CopyChars(cx_, str);
  }

  std::u16string EvalText(std::u16string_view code) {
    JS::RootedValue value(cx_);
    if (!Eval(code, &value)) return {};
    return Text(value).value_or(std::u16string());
  }

  // JsonTextFromEngine of EvalText(code), read from the engine's own characters: a value's JSON
  // text may be as long as the document, and a copy of it in UTF-16 would cost twice its size.
  std::string EvalJsonText(std::u16string_view code) {
    JS::RootedValue value(cx_);
    if (!Eval(code, &value) || value.isNullOrUndefined()) return {};
    JS::RootedString str(cx_, JS::ToString(cx_, value));
    JSLinearString* linear = str ? JS_EnsureLinearString(cx_, str) : nullptr;
    if (linear == nullptr) {
      JS_ClearPendingException(cx_);
      return {};
    }
    const size_t length = JS::GetLinearStringLength(linear);
    JS::AutoCheckCannotGC noGc;  // the characters stay where they are while they are read
    if (JS::LinearStringHasLatin1Chars(linear)) {
      const JS::Latin1Char* chars = JS::GetLatin1LinearStringChars(noGc, linear);
      return JsonTextFromEngine(std::u16string(chars, chars + length));
    }
    return JsonTextFromEngine(std::u16string_view(JS::GetTwoByteLinearStringChars(noGc, linear), length));
  }

  // Evaluates `function` (a function expression) and calls it with `args`; false on a script error.
  bool Call(std::u16string_view function, const JS::HandleValueArray& args, JS::MutableHandleValue result) {
    JS::RootedValue callee(cx_);
    if (!Eval(function, &callee)) return false;
    JS::RootedValue self(cx_);
    if (!JS::Call(cx_, self, callee, args, result)) {
      JS_ClearPendingException(cx_);
      result.setUndefined();
      return false;
    }
    return true;
  }

  bool EvalBool(std::u16string_view code) {
    JS::RootedValue value(cx_);
    return Eval(code, &value) && JS::ToBoolean(value);
  }

  std::optional<double> EvalNumber(std::u16string_view code) {
    JS::RootedValue value(cx_);
    if (!Eval(code, &value)) return std::nullopt;
    double number = 0;
    if (!JS::ToNumber(cx_, value, &number)) {
      JS_ClearPendingException(cx_);
      return std::nullopt;
    }
    return number;
  }

 private:
  JSContext* cx_;
  JSAutoRealm realm_;
};

// Runs `body(session, state)` in the instance's state, or gives `fallback` when it has none.
// The state is held for the call, so a Parse of a copy inside the body cannot release it.
template <typename Result, typename StatePointer, typename Body>
Result WithSession(const StatePointer& state, Result fallback, Body&& body) {
  if (!state) return fallback;
  const StatePointer keep = state;
  Session session(keep->context->cx(), keep->global);
  return body(session, *keep);
}

}  // namespace

JyJson::JyJson(std::string name) : name_(std::move(name)) { Init(); }

JyJson::~JyJson() = default;
JyJson::JyJson(const JyJson& other) = default;
JyJson& JyJson::operator=(const JyJson& other) = default;
JyJson::JyJson(JyJson&& other) noexcept = default;
JyJson& JyJson::operator=(JyJson&& other) noexcept = default;

void JyJson::Init() {
  state_.reset();
  std::shared_ptr<ScriptContext> context = ScriptContext::ForThisThread();
  if (!context) return;
  JSContext* cx = context->cx();
  JS::RealmOptions options;
  JS::RootedObject global(cx, JS_NewGlobalObject(cx, &kGlobalClass, nullptr, JS::FireOnNewGlobalHook, options));
  if (!global) {
    JS_ClearPendingException(cx);
    return;
  }
  {
    JSAutoRealm realm(cx, global);
    if (!JS::InitRealmStandardClasses(cx)) {
      JS_ClearPendingException(cx);
      return;
    }
  }
  auto state = std::make_shared<State>(context, global);
  Session session(cx, global);
  session.Run(kHelperScript);
  session.Run(u"var " + ToUtf16(name_) + u"={}");
  state_ = std::move(state);
}

bool JyJson::Parse(std::string_view text) {
  // Every parse starts from a fresh global, so nothing from an earlier parse survives.
  Init();
  if (!state_) return false;
  State& state = *state_;
  Session session(state.context->cx(), state.global);
  JSContext* cx = session.cx();
  const std::u16string name = ToUtf16(name_);
  session.Run(u"var " + name + u"=null");
  std::u16string source = ToUtf16(text);

  // Strict JSON: the engine's JSON reader gives the same value as evaluating it, much faster.
  // A text that is a JSON string is excluded: evaluating it runs the string as a program.
  if (source.size() <= UINT32_MAX && !MayNameProto(source)) {
    JS::RootedValue value(cx);
    if (JS_ParseJSON(cx, source.data(), static_cast<uint32_t>(source.size()), &value)) {
      if (!value.isString()) {
        JS::RootedObject global(cx, state.global);
        if (!JS_SetUCProperty(cx, global, name.data(), name.size(), value)) {
          JS_ClearPendingException(cx);
          return false;
        }
        state.plainJsonData = true;
        return !value.isNullOrUndefined();
      }
    } else {
      JS_ClearPendingException(cx);
    }
  }

  // Anything else is evaluated as an expression, as written.
  std::u16string program;
  program.reserve(source.size() + name.size() + 16);
  program.append(u"var ").append(name).append(u"=eval(").append(source).append(u")");
  source = std::u16string();
  session.Run(program);
  program = std::u16string();
  return session.EvalBool(u"null !=" + name);
}

// The variable with the path appended: "da" for an empty path, "da[0].a" for "[0].a", "da.a.b" for "a.b".
static std::u16string PathExpression(const std::string& name, std::string_view path) {
  std::u16string x = ToUtf16(name);
  if (path.empty()) return x;
  if (path.front() != '[') x += u'.';
  return x + ToUtf16(path);
}

std::string JyJson::ToJson() { return GetJson({}); }

bool JyJson::SetText(std::string_view path, std::string_view value, bool asJson) {
  ForgetPlainJsonData();
  return WithSession(state_, false, [&](Session& session, const State&) {
    std::u16string code = PathExpression(name_, path);
    if (asJson) {
      code.append(u"= eval(").append(value.empty() ? std::u16string(u"{}") : ToUtf16(value)).append(u")");
    } else {
      code.append(u"=").append(QuotedLiteral(ToUtf16(value)));
    }
    return session.Run(code);
  });
}

bool JyJson::SetJson(std::string_view path, std::string_view json) {
  ForgetPlainJsonData();
  return WithSession(state_, false, [&](Session& session, const State&) {
    return session.Run(PathExpression(name_, path) + u"= eval(" + ToUtf16(json) + u")");
  });
}

bool JyJson::SetNumber(std::string_view path, double number) {
  ForgetPlainJsonData();
  return WithSession(state_, false, [&](Session& session, const State&) {
    return session.Run(PathExpression(name_, path) + u"=" + NumberLiteral(number));
  });
}

double JyJson::GetNumber(std::string_view path) {
  return WithSession(state_, 0.0, [&](Session& session, const State&) {
    return session.EvalNumber(PathExpression(name_, path)).value_or(0);
  });
}

std::string JyJson::GetJson(std::string_view path) {
  return WithSession(state_, std::string(), [&](Session& session, const State&) {
    return session.EvalJsonText(u"JSON.stringify(" + PathExpression(name_, path) + u")");
  });
}

std::string JyJson::GetValue(std::string_view path, bool asJson) {
  if (asJson) return GetJson(path);
  return WithSession(state_, std::string(), [&](Session& session, const State&) {
    // Numbers are written as the script writes them, like every other value.
    return platform::Utf16ToGb18030(session.EvalText(PathExpression(name_, path)));
  });
}

void JyJson::ForgetPlainJsonData() {
  if (state_) state_->plainJsonData = false;
}

// The path is evaluated once; the start of the text is written by a script walk over the value,
// then the engine's JSON.stringify writes the whole text, and only what follows the start is
// sent. The whole text decides: should its start differ from the part sent, it is sent afresh.
JyJson::JsonParts JyJson::GetJsonInParts(std::string_view path, size_t firstPartChars, const PartSink& part) {
  JsonParts parts;
  if (!state_ || !state_->plainJsonData) {
    parts.rest = GetJson(path);
    return parts;
  }
  WithSession(state_, false, [&](Session& session, const State&) {
    JSContext* cx = session.cx();
    JS::RootedValue value(cx);
    if (!session.Eval(PathExpression(name_, path), &value)) return false;
    std::u16string sent;  // the start handed out as the first part
    if (value.isObject()) {
      JS::RootedValueArray<2> args(cx);
      args[0].set(value);
      args[1].setNumber(static_cast<double>(firstPartChars));
      JS::RootedValue start(cx);
      if (session.Call(kJsonStartFunction, args, &start) && start.isString()) {
        sent = session.Text(start).value_or(std::u16string());
        if (!sent.empty() && !part(JsonTextFromEngine(sent))) return false;
      }
    }
    JS::RootedValue json(cx);
    JSLinearString* linear = nullptr;
    if (session.Call(kStringifyFunction, JS::HandleValueArray(value), &json) && json.isString()) {
      JS::RootedString whole(cx, json.toString());
      linear = JS_EnsureLinearString(cx, whole);
      if (linear == nullptr) JS_ClearPendingException(cx);
    }
    if (linear == nullptr) {
      parts.afresh = !sent.empty();  // no text after all: the empty text replaces the part
      return false;
    }
    const size_t length = JS::GetLinearStringLength(linear);
    JS::AutoCheckCannotGC noGc;  // the characters stay where they are while they are read
    const bool latin1 = JS::LinearStringHasLatin1Chars(linear);
    const JS::Latin1Char* narrow = latin1 ? JS::GetLatin1LinearStringChars(noGc, linear) : nullptr;
    const char16_t* wide = latin1 ? nullptr : JS::GetTwoByteLinearStringChars(noGc, linear);
    const auto at = [&](size_t i) { return latin1 ? static_cast<char16_t>(narrow[i]) : wide[i]; };
    const auto range = [&](size_t from, size_t to) {
      return latin1 ? std::u16string(narrow + from, narrow + to) : std::u16string(wide + from, wide + to);
    };
    size_t from = sent.size();
    bool startHolds = sent.size() <= length;
    for (size_t i = 0; startHolds && i < sent.size(); ++i) startHolds = at(i) == sent[i];
    if (!startHolds) {
      parts.afresh = true;
      parts.rest = JsonTextFromEngine(range(0, length));
      return false;
    }
    // Later parts end between characters, never inside a surrogate pair, so each converts alone.
    while (length - from > kLaterPartChars) {
      size_t to = from + kLaterPartChars;
      if (at(to - 1) >= 0xD800 && at(to - 1) <= 0xDBFF) ++to;
      if (!part(JsonTextFromEngine(range(from, to)))) return false;
      from = to;
    }
    parts.rest = JsonTextFromEngine(range(from, length));
    return true;
  });
  return parts;
}

JyJson JyJson::GetObject(std::string_view path) {
  JyJson result(name_);
  result.Parse(GetJson(path));
  return result;
}

int JyJson::Count(std::string_view path) {
  return WithSession(state_, 0, [&](Session& session, const State&) {
    const std::optional<double> count = session.EvalNumber(u"get__count(" + PathExpression(name_, path) + u")");
    return count && std::isfinite(*count) ? static_cast<int>(*count) : 0;
  });
}

bool JyJson::Push(std::string_view value, std::string_view path, bool asJson) {
  ForgetPlainJsonData();
  return WithSession(state_, false, [&](Session& session, const State&) {
    const std::u16string x = PathExpression(name_, path);
    const std::u16string item = asJson ? ToUtf16(value) : QuotedLiteral(ToUtf16(value));
    return session.Run(u"if (Object.prototype.toString.call(" + x + u") != '[object Array]') { " + x +
                       u"=new Array();} " + x + u".push(" + item + u")");
  });
}

JyJson JyJson::GetElementObject(int index, std::string_view path) {
  JyJson result(name_);
  result.Parse(GetElement(index, path, true));
  return result;
}

std::string JyJson::GetElement(int index, std::string_view path, bool asJson) {
  return WithSession(state_, std::string(), [&](Session& session, const State&) {
    const std::u16string element = PathExpression(name_, path) + u"[" + IndexLiteral(index) + u"]";
    if (asJson) return session.EvalJsonText(u"JSON.stringify(" + element + u")");
    return platform::Utf16ToGb18030(session.EvalText(element));
  });
}

bool JyJson::SetElement(int index, std::string_view value, bool asJson) {
  ForgetPlainJsonData();
  return WithSession(state_, false, [&](Session& session, const State&) {
    const std::u16string item = asJson ? ToUtf16(value) : QuotedLiteral(ToUtf16(value));
    return session.Run(ToUtf16(name_) + u"[" + IndexLiteral(index) + u"]=" + item);
  });
}

bool JyJson::RemoveElement(int index) {
  ForgetPlainJsonData();
  return WithSession(state_, false, [&](Session& session, const State&) {
    return session.Run(ToUtf16(name_) + u".splice(" + IndexLiteral(index) + u",1)");
  });
}

bool JyJson::RemoveAt(std::string_view path) {
  // path = Q[i]
  if (path.size() < 3 || path.back() != ']') return false;
  const size_t open = path.rfind('[');
  if (open == std::string_view::npos) return false;
  const std::string_view digits = path.substr(open + 1, path.size() - open - 2);
  int index = 0;
  const auto parsed = std::from_chars(digits.data(), digits.data() + digits.size(), index);
  if (digits.empty() || parsed.ec != std::errc() || parsed.ptr != digits.data() + digits.size()) return false;
  const std::string_view owner = path.substr(0, open);
  const std::string json = GetJson(owner);
  if (json.empty()) return false;
  JyJson temporary(name_);
  if (!temporary.Parse(json) || !temporary.RemoveElement(index)) return false;
  return SetJson(owner, temporary.ToJson());
}

void JyJson::Reset(int typeCode) {
  ForgetPlainJsonData();
  WithSession(state_, false, [&](Session& session, const State&) {
    const std::u16string name = ToUtf16(name_);
    if (typeCode == 0 || typeCode == 4) session.Run(u"var " + name + u"={}");
    else if (typeCode == 5) session.Run(u"var " + name + u"=new Array()");
    return true;
  });
}

bool JyJson::SetRoot(std::string_view value, bool asJson) {
  ForgetPlainJsonData();
  return WithSession(state_, false, [&](Session& session, const State&) {
    const std::u16string item = asJson ? ToUtf16(value) : QuotedLiteral(ToUtf16(value));
    return session.Run(ToUtf16(name_) + u"=" + item);
  });
}

bool JyJson::Exists(std::string_view path) {
  return WithSession(state_, false, [&](Session& session, const State&) {
    return session.EvalBool(PathExpression(name_, path) + u" !=null");
  });
}

int JyJson::Keys(std::vector<std::string>& names, std::string_view path) {
  names.clear();
  return WithSession(state_, 0, [&](Session& session, const State& state) {
    JSContext* cx = session.cx();
    // The names are collected into an array rather than a comma-joined text, so that a name
    // holding a comma, or one that merely contains "parseJSON", stays whole.
    if (!session.Run(u"var ary=[]; for (var key in " + PathExpression(name_, path) + u") {ary.push(key); }")) return 0;
    JS::RootedValue list(cx);
    JS::RootedObject global(cx, state.global);
    if (JS_GetProperty(cx, global, "ary", &list) && list.isObject()) {
      JS::RootedObject array(cx, &list.toObject());
      uint32_t length = 0;
      if (JS::GetArrayLength(cx, array, &length)) {
        JS::RootedValue item(cx);
        for (uint32_t i = 0; i < length; ++i) {
          if (!JS_GetElement(cx, array, i, &item)) break;
          std::u16string key = session.Text(item).value_or(std::u16string());
          if (key == u"toJSONString" || key == u"parseJSON") continue;
          names.push_back(platform::Utf16ToGb18030(key));
        }
      }
    }
    JS_ClearPendingException(cx);
    session.Run(u"ary=null");
    return static_cast<int>(names.size());
  });
}

int JyJson::TypeOf(std::string_view path) {
  // Every type but object and array is told by the script's typeof; those two by the JSON text.
  const std::optional<int> type =
      WithSession(state_, std::optional<int>(-1), [&](Session& session, const State&) -> std::optional<int> {
        const std::u16string x = PathExpression(name_, path);
        if (session.EvalBool(x + u"==null")) return 0;
        const std::u16string name = session.EvalText(u"typeof (" + x + u")");
        if (name == u"string") return 6;
        if (name == u"number") return 2;
        if (name == u"boolean") return 1;
        if (name != u"object") return -1;
        return std::nullopt;
      });
  if (type) return *type;
  return GetValue(path, true).starts_with('[') ? 5 : 4;
}

void JyJson::Clear() {
  ForgetPlainJsonData();
  WithSession(state_, false, [&](Session& session, const State&) { return session.Run(ToUtf16(name_) + u"={}"); });
}

}  // namespace qoxa::script
