// Member tables: the hash, the bucket order of names, kept document order, lookups by name.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include "TreeTestSupport.h"

namespace qoxa::tree::testing {
namespace {

TEST(DocMemberTable, HashAndBucketExamples) {
  struct Case {
    std::string name;
    int32_t hash;
    int bucket;
  };
  // The hashes grow as h*31 plus each byte, e.g. "id" gives 105*31+100 = 3355. Each bucket is the
  // hash's magnitude mod 32 plus one: 3373707 mod 32 is 11, so "name" lands in bucket 12, "age"
  // and "key" both leave 31 and share bucket 32, and the empty name lands in bucket 1.
  for (const Case& c :
       {Case{"a", 97, 2}, Case{"b", 98, 3}, Case{"name", 3373707, 12}, Case{"id", 3355, 28}, Case{"age", 96511, 32},
        Case{"key", 106079, 32}, Case{Gb("中"), -1350, 7}, Case{"abcdefghij", -634317659, 28}, Case{"", 0, 1}}) {
    EXPECT_EQ(DocMemberTable::Hash(c.name), c.hash) << c.name;
    EXPECT_EQ(DocMemberTable::BucketOf(DocMemberTable::Hash(c.name)), c.bucket) << c.name;
  }
  // Hashing stops at the first zero byte, so the bytes after it add nothing.
  EXPECT_EQ(DocMemberTable::Hash(std::string("ab\0cd", 5)), DocMemberTable::Hash("ab"));
  // A negative hash uses its magnitude: -1 gives 1 mod 32 = 1, so bucket 2, not the bucket its
  // unsigned bit pattern would give.
  EXPECT_EQ(DocMemberTable::BucketOf(-1), 2);
  EXPECT_EQ(DocMemberTable::BucketOf(INT32_MIN), 1);  // 2147483648 mod 32 = 0
  // 2147483647 mod 32 is 31, so the last bucket, 32.
  EXPECT_EQ(DocMemberTable::BucketOf(INT32_MAX), 32);
}

TEST(DocMemberTable, NamesComeInBucketOrderUnlessOrderIsKept) {
  struct Case {
    std::string text;
    std::vector<std::string> bucketOrder;
    std::vector<std::string> documentOrder;
  };
  for (const Case& c : {
           Case{"{\"b\":1,\"a\":2}", {"a", "b"}, {"b", "a"}},
           Case{"{\"name\":1,\"age\":2,\"id\":3}", {"name", "id", "age"}, {"name", "age", "id"}},
           Case{"{\"key\":1,\"b\":0,\"age\":2}",
                {"b", "key", "age"},
                {"key", "b", "age"}},                                            // same bucket: document order
           Case{"{\"a\":1,\"A\":2,\"a\":3}", {"a", "A", "a"}, {"a", "A", "a"}},  // a and A share bucket 2
           Case{"{}", {}, {}},
       }) {
    JsonDoc doc;
    ASSERT_TRUE(doc.ParseText(c.text)) << c.text;
    // The stale entry must vanish, because MemberNames replaces the vector's contents rather than
    // appending to them.
    std::vector<std::string> names{"stale"};
    // With an empty path and node 0 the root object is listed, and the return value is the number
    // of names.
    EXPECT_EQ(doc.MemberNames({}, 0, names), static_cast<int>(c.bucketOrder.size()));
    EXPECT_EQ(names, c.bucketOrder) << c.text;
    // The second argument 1 keeps document order.
    ASSERT_TRUE(doc.ParseText(c.text, 1));
    EXPECT_EQ(doc.MemberNames({}, 0, names), static_cast<int>(c.documentOrder.size()));
    EXPECT_EQ(names, c.documentOrder) << c.text;
  }
}

TEST(DocMemberTable, RepeatedAndCaseDifferentNames) {
  JsonDoc doc;
  ASSERT_TRUE(doc.ParseText("{\"a\":1,\"A\":2,\"a\":3}"));
  // A repeated name resolves to its first value, and names that differ only in case stay distinct.
  EXPECT_EQ(doc.ValueText("a"), "1");
  EXPECT_EQ(doc.ValueText("A"), "2");
  // An absent name gives node 0.
  EXPECT_EQ(doc.MemberByName({}, 0, "b"), 0);
}

// A name whose value never got stored is listed only when the order is kept.
TEST(DocMemberTable, UnboundNameAfterAnError) {
  for (const char* text : {"{\"a\":1,\"b\":", "{\"a\":1,\"b\":/*c*/}"}) {
    JsonDoc doc;
    std::vector<std::string> names;
    // Both texts fail after "b": is read, so without kept order only the stored "a" is listed.
    doc.ParseText(text, 0);
    EXPECT_EQ(doc.MemberNames({}, 0, names), 1) << text;
    doc.ParseText(text, 1);
    // With kept order the begun name "b" is listed too, yet it has no node, so the lookup below
    // gives 0.
    EXPECT_EQ(doc.MemberNames({}, 0, names), 2) << text;
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(doc.MemberByName({}, 0, "b"), 0);
  }
}

TEST(DocMemberTable, BucketsHoldTheirEntriesInDocumentOrder) {
  // The names start at offsets 1, 5 and 7.
  const std::string text("\0key\0a\0age\0", 11);  // names end at a zero byte
  // Each entry pairs a name's offset in text with its node id: key is node 2, a is node 3 and age
  // is node 4.
  const std::vector<DocMemberEntry> members = {{1, 2}, {5, 3}, {7, 4}};
  DocMemberStore store;
  // Because of the placeholder entry, the sealed table's entries do not begin at index 0 of the
  // store.
  store.entries.push_back({});  // a table need not start the store
  const DocMemberTable table = DocMemberTable::Seal(store, text, 1, members, {});
  // key and age both hash into bucket 32 and keep the order given, while a goes to bucket 2.
  const DocMemberBucket bucket = table.Bucket(store, text, 32);
  ASSERT_EQ(bucket.Entries().size(), 2u);
  EXPECT_EQ(bucket.Entries()[0].name, "key");
  EXPECT_EQ(bucket.Entries()[1].name, "age");
  EXPECT_EQ(bucket.Find(DocMemberTable::Hash("age"), "age"), 4);
  // "a" lives in bucket 2, so a search of this bucket misses it and gives 0.
  EXPECT_EQ(bucket.Find(DocMemberTable::Hash("a"), "a"), 0);
  std::vector<std::string> names{"kept"};
  // AppendNames adds after the existing "kept" without clearing it, and returns only the number of
  // names it added.
  EXPECT_EQ(bucket.AppendNames(names), 2);
  EXPECT_EQ(names, (std::vector<std::string>{"kept", "key", "age"}));
  EXPECT_EQ(table.Bucket(store, text, 2).Entries().size(), 1u);
  EXPECT_TRUE(table.Bucket(store, text, 1).Entries().empty());
  ASSERT_NE(table.Find(store, text, "a"), nullptr);
  EXPECT_EQ(table.Find(store, text, "a")->nodeId, 3);
}

TEST(DocMemberTable, KeptOrderBeyondHundredNames) {
  std::string text = "{";
  std::vector<std::string> expected;
  // Names are written from n150 down to n1, and the final trailing comma is accepted. Kept order
  // must give them back exactly as written.
  for (int i = 150; i > 0; --i) {
    expected.push_back(std::string("n").append(std::to_string(i)));
    text.append("\"").append(expected.back()).append("\":0,");
  }
  JsonDoc doc;
  ASSERT_TRUE(doc.ParseText(text.append("}"), 1));
  std::vector<std::string> names;
  EXPECT_EQ(doc.MemberNames({}, 0, names), 150);
  EXPECT_EQ(names, expected);
}

// A large object: listed in bucket order, every member found by name, the first of a repeated name.
TEST(DocMemberTable, TwoHundredThousandMembers) {
  const int count = 200000;
  std::string text = "{";
  for (int i = 0; i < count; ++i)
    text.append("\"k").append(std::to_string(i)).append("\":").append(std::to_string(i)).append(",");
  // A repeat of k7 closes the object, so the listing holds count + 1 names.
  text += "\"k7\":-1}";
  JsonDoc doc;
  ASSERT_TRUE(doc.ParseText(text));
  std::vector<std::string> names;
  ASSERT_EQ(doc.MemberNames({}, 0, names), count + 1);

  std::vector<std::string> expected;
  for (int i = 0; i < count; ++i) expected.push_back(std::string("k").append(std::to_string(i)));
  expected.push_back("k7");
  // A stable sort by bucket rebuilds the expected listing, because within a bucket the names keep
  // document order and the repeated k7 stays after the first one.
  std::stable_sort(expected.begin(), expected.end(), [](const std::string& x, const std::string& y) {
    return DocMemberTable::BucketOf(DocMemberTable::Hash(x)) < DocMemberTable::BucketOf(DocMemberTable::Hash(y));
  });
  EXPECT_EQ(names, expected);

  // Each name's node must hold its own digits. For the repeated k7 the first value, 7, is found,
  // since -1 would give "k-1".
  for (const std::string& name : names) {
    const int node = doc.MemberByName({}, 0, name);
    ASSERT_NE(node, 0) << name;
    ASSERT_EQ(std::string("k").append(doc.ValueText({}, node)), name);
  }
  EXPECT_EQ(doc.MemberByName({}, 0, "k200000"), 0);
  // A bare prefix of every name matches nothing.
  EXPECT_EQ(doc.MemberByName({}, 0, "k"), 0);
}

}  // namespace
}  // namespace qoxa::tree::testing

namespace qoxa::tree::testing {
namespace {

// The walkers' listing gives the names MemberNames lists, in its order, each with the node
// MemberByName finds (the first of a repeated name); elements and their indexes likewise.
TEST(DocMemberTable, WalkersListWhatTheQueriesAnswer) {
  std::string wide = "{";
  // Names cycle through k0..k29, so k0..k9 repeat, and the object ends in "x": without a value, so
  // parsing fails.
  for (int i = 0; i < 40; ++i) wide += "\"k" + std::to_string(i % 30) + "\":" + std::to_string(i) + ",";
  wide += "\"x\":";  // a name whose value never comes
  for (const std::string& text : {std::string(R"({"b":1,"a":{"c":2},"b":3,"":4,"a":[5]})"), wide}) {
    for (const bool keepOrder : {false, true}) {
      JsonDoc doc;
      // The result is not checked: the wide text fails, yet what was stored must still agree
      // across all the queries.
      doc.ParseText(text, keepOrder);
      std::vector<std::string> names;
      // Node 1 is the root object here.
      doc.MemberNames({}, 1, names);
      std::vector<DocMember> members;
      doc.ListMembers(1, members);
      ASSERT_EQ(members.size(), names.size()) << text;
      EXPECT_EQ(doc.MemberCount(1), static_cast<int>(names.size()));
      for (size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(doc.NameAt(members[i].nameStart), names[i]);
        EXPECT_EQ(members[i].nodeId, doc.MemberByName({}, 1, names[i])) << names[i];
        // In kept order the unbound "x" is listed with node 0, which has no name to look back up.
        if (members[i].nodeId != 0) {
          EXPECT_EQ(doc.NameAt(doc.MemberNameOf(1, members[i].nodeId).value()), names[i]);
        }
      }
    }
  }
  JsonDoc doc;
  ASSERT_TRUE(doc.ParseText("[7,[8],9]"));
  // Node ids run in pre-order: 1 is the array, 2 the 7, 3 the [8], 4 the 8 and 5 the 9, so the
  // elements are 2, 3 and 5.
  const std::span<const int32_t> elements = doc.Elements(1);
  ASSERT_EQ(elements.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    // ElementAt counts from 1, while ElementIndexOf counts from 0.
    EXPECT_EQ(elements[static_cast<size_t>(i)], doc.ElementAt({}, 1, i + 1));
    EXPECT_EQ(doc.ElementIndexOf(1, elements[static_cast<size_t>(i)]), i);
  }
  EXPECT_EQ(doc.ElementIndexOf(1, 4), -1);  // the 8 inside [8]
  // Node 1 is an array, so its elements have no member names.
  EXPECT_EQ(doc.MemberNameOf(1, 2), std::nullopt);
}

}  // namespace
}  // namespace qoxa::tree::testing
