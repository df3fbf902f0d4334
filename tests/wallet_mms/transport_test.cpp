// The Bitmessage transport: its records, its XML-RPC text, the reply rules,
// and a real exchange with a Python stand-in of the service.
#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

#include "log_capture.h"
#include "fake_service.h"
#include "scratch_dir.h"
#include "hoxa/base64.h"
#include "hoxa/net/http_client.h"
#include "hoxa/serialization/keyvalue_serialization.h"
#include "wallet/multisig/mms/message_transporter.h"
#include "wallet/multisig/mms/transport_message.h"
#include "wallet/wallet_errors.h"

namespace
{
using test::fake_service;
using hoxa::misc_utils::struct_init;
using hoxa::net_utils::http::fields_list;
using hoxa::net_utils::http::http_response_info;
using mms::message_transporter;
using mms::transport_message_t;
using hoxa::string_encoding::base64_encode;

// Steps by 37, which is odd and so shares no factor with 256: 256 bytes in a row take each value
// once before the pattern repeats. Start 1 gives 1, 38, 75 and so on; the 300 bytes in
// sample_message cover the full byte range and then repeat 44 values.
std::string all_bytes(std::size_t n, unsigned start)
{
  std::string out;
  for (std::size_t i = 0; i < n; ++i)
    out.push_back(char((start + i * 37) & 0xff));
  return out;
}

// Overwrites the object's raw bytes with the pattern for the given start, so T must be a plain
// type that may be written bytewise. Different starts give different first bytes, which lets a
// mix-up between two fields of the same type show.
template <class T>
void fill(T &pod, unsigned start)
{
  const std::string bytes = all_bytes(sizeof(T), start);
  std::memcpy(static_cast<void *>(&pod), bytes.data(), sizeof(T));
}

// Copies the raw object bytes into a string, so keys, hashes and signatures can be compared
// whether or not their types have an equality operator.
template <class T>
std::string bytes_of(const T &pod)
{
  return std::string(reinterpret_cast<const char *>(&pod), sizeof(T));
}

// Gives each field a value of its own, so that a lost or swapped field shows in expect_same. The
// content starts with a literal built with an explicit length of 6, because it holds a zero byte
// that would otherwise end it after four characters.
struct_init<transport_message_t> sample_message()
{
  struct_init<transport_message_t> m;
  fill(m.source_ostrel_address, 1);
  m.source_transport_address = "BM-source";
  fill(m.destination_ostrel_address, 2);
  m.destination_transport_address = "BM-dest<&>";
  fill(m.iv, 3);
  fill(m.encryption_public_key, 4);
  // Larger than 32 bits can hold (4294967295 at most), so a narrowing anywhere on the way would
  // change it.
  m.timestamp = 1700000000123ull;
  m.type = 7;
  m.subject = "MMS V0 2024-01-01";
  // Quotes, backslashes, control bytes and bytes above 127.
  m.content = std::string("\"\\\n\t\0\x7f", 6) + all_bytes(300, 5);
  fill(m.hash, 6);
  fill(m.signature, 7);
  m.round = 3;
  m.signature_count = 2;
  m.transport_id = "ignored";
  return m;
}

// Compares field by field with non-fatal checks, so one run reports each field that differs. It
// leaves out transport_id on purpose: receive_messages replaces that field with the message's id
// in the inbox, so "ignored" does not come back from there.
void expect_same(const transport_message_t &a, const transport_message_t &b)
{
  EXPECT_EQ(bytes_of(a.source_ostrel_address), bytes_of(b.source_ostrel_address));
  EXPECT_EQ(a.source_transport_address, b.source_transport_address);
  EXPECT_EQ(bytes_of(a.destination_ostrel_address), bytes_of(b.destination_ostrel_address));
  EXPECT_EQ(a.destination_transport_address, b.destination_transport_address);
  EXPECT_EQ(bytes_of(a.iv), bytes_of(b.iv));
  EXPECT_EQ(bytes_of(a.encryption_public_key), bytes_of(b.encryption_public_key));
  EXPECT_EQ(a.timestamp, b.timestamp);
  EXPECT_EQ(a.type, b.type);
  EXPECT_EQ(a.subject, b.subject);
  EXPECT_EQ(a.content, b.content);
  EXPECT_EQ(bytes_of(a.hash), bytes_of(b.hash));
  EXPECT_EQ(bytes_of(a.signature), bytes_of(b.signature));
  EXPECT_EQ(a.round, b.round);
  EXPECT_EQ(a.signature_count, b.signature_count);
}

std::string json_of(const transport_message_t &m)
{
  hoxa::serialization::portable_storage stg;
  m.store(stg);
  std::string json;
  stg.dump_as_json(json, 0, true);
  return json;
}

// False means either that the text did not parse or that the record refused the tree; the load is
// not tried on a tree that failed to parse.
bool read_json(const std::string &json, struct_init<transport_message_t> &out)
{
  hoxa::serialization::portable_storage stg;
  return stg.load_from_json(json) && out.load(stg);
}

TEST(TransportMessage, EveryFieldSurvivesTheJsonForm)
{
  const auto m = sample_message();
  const std::string json = json_of(m);
  // Keys in the order the record lists them.
  EXPECT_LT(json.find("\"source_ostrel_address\""), json.find("\"source_transport_address\""));
  EXPECT_LT(json.find("\"signature_count\""), json.find("\"transport_id\""));
  struct_init<transport_message_t> back;
  ASSERT_TRUE(read_json(json, back));
  expect_same(m, back);
  // Checked separately because expect_same skips this field; the JSON form itself does carry it.
  EXPECT_EQ(back.transport_id, "ignored");
}

TEST(TransportMessage, MissingAndMisfitFields)
{
  const auto m = sample_message();
  const std::string json = json_of(m);

  // Without "hash" the record reads, hash zero.
  hoxa::serialization::portable_storage stg;
  ASSERT_TRUE(stg.load_from_json(json));
  {
    hoxa::serialization::portable_storage no_hash;
    std::string text = json;
    const auto at = text.find("\"hash\"");
    ASSERT_NE(at, std::string::npos);
    // Renames the key and leaves its value in place, so the record sees both a missing "hash" and
    // a key it does not know, and must accept both. Searching with the quotes included keeps the
    // match to the whole key; both quoted names are 6 characters long.
    text.replace(at, 6, "\"hush\"");
    struct_init<transport_message_t> back;
    ASSERT_TRUE(read_json(text, back));
    EXPECT_EQ(bytes_of(back.hash), std::string(32, '\0'));
    EXPECT_EQ(back.content, m.content);
  }
  // A 7-byte IV is logged and left zero; the rest still reads.
  {
    hoxa::serialization::portable_storage tree;
    ASSERT_TRUE(tree.load_from_json(json));
    // One byte short of the 8 that the field holds. The misfit is put in the tree rather than in
    // the JSON text, which saves escaping it.
    tree.set_value("iv", std::string(7, 'x'), nullptr);
    test::log_capture log("serialization:ERROR");
    struct_init<transport_message_t> back;
    ASSERT_TRUE(back.load(tree));
    EXPECT_EQ(bytes_of(back.iv), std::string(8, '\0'));
    EXPECT_EQ(back.subject, m.subject);
    // The line is matched by its beginning only, since what follows depends on the sizes and the
    // type. Searching with rfind from position 0 can match nowhere but at the start.
    bool seen = false;
    for (const auto &r : log.records())
      seen = seen || r.text.rfind("unserialize_t_val_as_blob: size of ", 0) == 0;
    EXPECT_TRUE(seen);
  }
  // A negative timestamp fails the whole record, logged on the HTTP category.
  {
    hoxa::serialization::portable_storage tree;
    ASSERT_TRUE(tree.load_from_json(json));
    tree.set_value("timestamp", std::int64_t(-1), nullptr);
    test::log_capture log("net.http:ERROR");
    struct_init<transport_message_t> back;
    EXPECT_FALSE(back.load(tree));
    bool seen = false;
    for (const auto &r : log.records())
      seen = seen || (r.category == "net.http" && r.text.rfind("Exception on unserializing: ", 0) == 0);
    EXPECT_TRUE(seen);
  }
}

TEST(TransportMessage, InboxReply)
{
  mms::bitmessage_rpc::inbox_messages_response_t inbox;
  // Two stale entries are put in first, so the check on an empty object proves that a reply
  // without the list clears it and does not just leave it alone.
  inbox.inboxMessages.resize(2);
  hoxa::serialization::portable_storage empty;
  ASSERT_TRUE(empty.load_from_json("{}"));
  EXPECT_TRUE(inbox.load(empty));
  EXPECT_TRUE(inbox.inboxMessages.empty());

  hoxa::serialization::portable_storage two;
  // The second entry has only a msgid, which shows that fields missing from one entry do not fail
  // the reply.
  ASSERT_TRUE(two.load_from_json(R"({"inboxMessages":[{"msgid":"a","toAddress":"x","read":1},{"msgid":"b"}]})"));
  ASSERT_TRUE(inbox.load(two));
  ASSERT_EQ(inbox.inboxMessages.size(), 2u);
  EXPECT_EQ(inbox.inboxMessages[0].toAddress, "x");
  EXPECT_EQ(inbox.inboxMessages[0].read, 1u);
  EXPECT_EQ(inbox.inboxMessages[1].msgid, "b");

  hoxa::serialization::portable_storage bad;
  // One negative number in one entry fails the whole inbox. The error goes to the wallet.mms
  // category here, while the message record above logs the same kind of failure on net.http.
  ASSERT_TRUE(bad.load_from_json(R"({"inboxMessages":[{"read":-4}]})"));
  test::log_capture log("wallet.mms:ERROR");
  EXPECT_FALSE(inbox.load(bad));
  bool seen = false;
  for (const auto &r : log.records())
    seen = seen || (r.category == "wallet.mms" && r.text.rfind("Exception on unserializing: ", 0) == 0);
  EXPECT_TRUE(seen);
}

// The builders append to one string, so they must run in the order start, parameters, end. Text
// has & < > escaped but quotes left as they are. Base64 data travels in a plain string element,
// and "hi?" is picked because its last six bits are 63, which gives "aGk/" and so pins the
// alphabet that uses a slash.
TEST(TransportText, RequestBuildersAndTags)
{
  std::string xml;
  message_transporter::start_xml_rpc_cmd(xml, "sendMessage");
  message_transporter::add_xml_rpc_string_param(xml, "a&b<c>d\"'");
  message_transporter::add_xml_rpc_base64_param(xml, "hi?");
  message_transporter::add_xml_rpc_integer_param(xml, -5);
  message_transporter::end_xml_rpc_cmd(xml);
  EXPECT_EQ(xml, "<?xml version=\"1.0\"?><methodCall><methodName>sendMessage</methodName><params>"
                 "<param><value><string>a&amp;b&lt;c&gt;d\"'</string></value></param>"
                 "<param><value><string>aGk/</string></value></param>"
                 "<param><value><int>-5</int></value></param></params></methodCall>");

  struct row
  {
    const char *text, *expected;
  };
  // A missing tag on either side gives an empty string. The odd case is a closing tag that stands
  // before the opening one: it does not bound the text, and everything after the opening tag is
  // returned, here "rest".
  const row rows[] = {
      {"x<string>mid</string>y", "mid"},
      {"no tags", ""},
      {"<string>open only", ""},
      {"close only</string>", ""},
      {"a</string>b<string>rest", "rest"},
      {"<string></string>", ""},
  };
  for (const auto &r : rows)
    EXPECT_EQ(message_transporter::get_str_between_tags(r.text, "<string>", "</string>"), r.expected) << r.text;
}

// Answers each request from a queue and records it.
class scripted_client final : public hoxa::net_utils::http::abstract_http_client
{
public:
  // Holds copies, because the string views passed to invoke need not outlive the call.
  struct request
  {
    std::string uri, method, body;
    fields_list fields;
    std::chrono::milliseconds timeout;
  };
  // The defaults describe a delivered request with status 200 and an empty body, which is also
  // what a request gets once the queue has run out. With sent false, invoke fails as if there were
  // no connection.
  struct answer
  {
    bool sent = true;
    int status = 200;
    std::string body;
  };
  std::vector<request> requests;
  std::deque<answer> answers;
  std::string host, port;
  int disconnects = 0;
  // Runs inside invoke, after the request is recorded and before its answer is taken, so a test
  // can act while the transporter is still waiting.
  std::function<void()> during_invoke;

  bool invoke(std::string_view uri, std::string_view method, std::string_view body, std::chrono::milliseconds t,
              const http_response_info **info, const fields_list &fields) override
  {
    requests.push_back({std::string(uri), std::string(method), std::string(body), fields, t});
    if (during_invoke)
      during_invoke();
    // Copied out of the queue before pop_front destroys the element.
    answer a = answers.empty() ? answer{} : answers.front();
    if (!answers.empty())
      answers.pop_front();
    // Leaves the caller's info pointer untouched, so a caller may read a response only after a
    // true result.
    if (!a.sent)
      return false;
    m_response.m_status_code = a.status;
    m_response.m_body = a.body;
    // Points into the client itself: the response stays valid after the return, but the next
    // answered request overwrites it.
    if (info)
      *info = &m_response;
    return true;
  }
  void set_server(std::string h, std::string p, std::optional<hoxa::net_utils::http::login>,
                  hoxa::net_utils::ssl_options_t) override
  {
    host = std::move(h);
    port = std::move(p);
  }
  void set_auto_connect(bool) override {}
  bool connect(std::chrono::milliseconds) override { return true; }
  bool disconnect() override
  {
    ++disconnects;
    return true;
  }
  bool is_connected(bool *) override { return false; }
  // The two shortcuts below refuse to work, so a transporter that sent its requests through
  // anything but invoke would fail these tests.
  bool invoke_get(std::string_view, std::chrono::milliseconds, const std::string &, const http_response_info **,
                  const fields_list &) override
  {
    return false;
  }
  bool invoke_post(std::string_view, const std::string &, std::chrono::milliseconds, const http_response_info **,
                   const fields_list &) override
  {
    return false;
  }
  std::uint64_t get_bytes_sent() const override { return 0; }
  std::uint64_t get_bytes_received() const override { return 0; }

private:
  http_response_info m_response;
};

// Wraps the text in the reply envelope without escaping it, matching the transporter, which takes
// what lies between the string tags as it stands. The text must therefore not contain a closing
// string tag.
std::string reply(const std::string &text)
{
  return "<methodResponse><params><param><value><string>" + text + "</string></value></param></params></methodResponse>";
}

// The transporter owns the client; the raw pointer is only for scripting answers and reading
// requests, and is good for as long as this struct lives. The client member must stay declared
// before the transporter, since members are initialised in declaration order and the transporter
// is built from that pointer.
struct scripted_transport
{
  scripted_client *client;
  message_transporter transporter;
  explicit scripted_transport(const std::string &address = "http://127.0.0.1:9/ignored/path")
      : client(new scripted_client), transporter(std::unique_ptr<scripted_client>(client))
  {
    transporter.set_options(address, hoxa::wipeable_string("user:pass"));
  }
};

TEST(TransportRequests, AddressLoginAndHeaders)
{
  // No port in the address, so the default 8442 is expected. The path is dropped as well: the
  // request goes to "/" and not to "/api".
  scripted_transport t("http://localhost/api");
  EXPECT_EQ(t.client->host, "localhost");
  EXPECT_EQ(t.client->port, "8442");
  t.client->answers.push_back({true, 200, reply("ok")});
  ASSERT_TRUE(t.transporter.delete_message("id&1"));
  ASSERT_EQ(t.client->requests.size(), 1u);
  const auto &r = t.client->requests[0];
  EXPECT_EQ(r.uri, "/");
  EXPECT_EQ(r.method, "POST");
  EXPECT_EQ(r.timeout.count(), 15000);
  const fields_list expected{{"Authorization", "Basic " + base64_encode("user:pass")},
                             {"Content-Type", "application/xml; charset=utf-8"}};
  EXPECT_EQ(r.fields, expected);
  EXPECT_NE(r.body.find("<methodName>trashMessage</methodName>"), std::string::npos);
  EXPECT_NE(r.body.find("<string>id&amp;1</string>"), std::string::npos);
  // The connection is closed after the request and not kept for the next one.
  EXPECT_EQ(t.client->disconnects, 1);

  scripted_transport with_port("http://10.1.2.3:7000/");
  EXPECT_EQ(with_port.client->port, "7000");
}

// A reply is an error if it begins with "API Error" or with "RPC" and a space; the same words
// later in the text, or after a leading space, are ordinary data. Two codes are forgiven, each for
// one operation only: 0021 when joining and 0013 when leaving. A status other than 200 is an error
// whatever the text says.
TEST(TransportRequests, ReplyRules)
{
  enum class op { trash, leave, join };
  struct row
  {
    op operation;
    int status;
    const char *text;
    bool error;
  };
  const row rows[] = {
      {op::trash, 200, "fine", false},
      {op::trash, 200, "API Error 0021: joined", true},
      {op::join, 200, "API Error 0021: joined", false},
      {op::trash, 200, "API Error 0013: gone", true},
      {op::leave, 200, "API Error 0013: gone", false},
      {op::leave, 200, "API Error 0021: joined", true},
      {op::trash, 200, "RPC failure", true},
      {op::trash, 200, "RPCfailure", false},
      {op::trash, 200, " API Error 0001", false},
      {op::trash, 200, "text then API Error", false},
      // A refused login or a server fault is no delivery.
      {op::trash, 401, "fine", true},
      {op::trash, 500, "fine", true},
      {op::trash, 302, "fine", true},
  };
  for (const auto &r : rows)
  {
    // Built anew for each row, so no answer left in the queue can reach the next one. The lambdas
    // capture it by reference and are called before the iteration ends.
    scripted_transport t;
    std::function<void()> call;
    switch (r.operation)
    {
    case op::trash: call = [&] { t.transporter.delete_message("m"); }; break;
    case op::leave: call = [&] { t.transporter.delete_transport_address("BM-x"); }; break;
    case op::join:
      // Joining takes two requests: the first yields the address for the seed, the second joins
      // it. This answer serves the first, so the row's own text, pushed after the switch, meets
      // the second.
      t.client->answers.push_back({true, 200, reply("BM-chan")});
      call = [&] { EXPECT_EQ(t.transporter.derive_transport_address("seed"), "BM-chan"); };
      break;
    }
    t.client->answers.push_back({true, r.status, reply(r.text)});
    if (!r.error)
    {
      EXPECT_NO_THROW(call()) << r.text;
      continue;
    }
    try
    {
      call();
      ADD_FAILURE() << "no error for " << r.text << " " << r.status;
    }
    catch (const tools::error::bitmessage_api_error &e)
    {
      // With status 200 the error quotes the reply text; with another status it names only the
      // number, as in "PyBitmessage returned HTTP 401", and the text is left out.
      const std::string expected = r.status == 200 ? std::string("PyBitmessage returned ") + r.text
                                                   : "PyBitmessage returned HTTP " + std::to_string(r.status);
      EXPECT_EQ(e.what(), expected);
    }
  }
}

TEST(TransportRequests, NoConnectionNamesTheAddressAsConfigured)
{
  scripted_transport t("http://LocalHost:12/x");
  // The request fails before there is a status or a body, so the error must be the connection one
  // and not an API error.
  t.client->answers.push_back({false, 0, ""});
  test::log_capture log("wallet.mms:ERROR");
  try
  {
    t.transporter.delete_message("m");
    ADD_FAILURE();
  }
  catch (const tools::error::no_connection_to_bitmessage &e)
  {
    EXPECT_STREQ(e.what(), "no connection to PyBitmessage at address http://LocalHost:12/x");
  }
  EXPECT_EQ(log.count(el::Level::Error, "wallet.mms", "POST request to Bitmessage failed: trashMessage"), 1u);
}

TEST(TransportRequests, InboxFilteringAndStop)
{
  const auto m = sample_message();
  // The record's JSON is base64-encoded twice, and the receiver has to undo both layers before it
  // can parse it.
  const std::string body = base64_encode(base64_encode(json_of(m)));
  // Asking for BM-mine and BM-other leaves m1, m4 and m5. The address of m2 differs only in case,
  // which is enough to skip it; m3 matches but its message is no readable record, so it is logged
  // and passed over without failing the others.
  const std::string inbox =
      R"({"inboxMessages":[)"
      R"({"msgid":"m1","toAddress":"BM-mine","message":")" + body + R"("},)"
      R"({"msgid":"m2","toAddress":"bm-MINE","message":")" + body + R"("},)"
      R"({"msgid":"m3","toAddress":"BM-mine","message":"bm90IGpzb24="},)"
      R"({"msgid":"m4","toAddress":"BM-other","message":")" + body + R"("},)"
      R"({"msgid":"m5","toAddress":"BM-other","message":")" + body + R"("}]})";
  {
    scripted_transport t;
    t.client->answers.push_back({true, 200, reply(inbox)});
    // Starts with three stale entries and must end with three new ones: appending would give six.
    std::vector<struct_init<transport_message_t>> got(3);
    test::log_capture log("wallet.mms:ERROR");
    ASSERT_TRUE(t.transporter.receive_messages({"BM-mine", "BM-other"}, got));
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].transport_id, "m1");
    EXPECT_EQ(got[1].transport_id, "m4");
    EXPECT_EQ(got[2].transport_id, "m5");
    // The record inside still names its own destination, "BM-dest<&>", so the filter goes by the
    // envelope's toAddress and not by the record.
    expect_same(m, got[0]);
    EXPECT_EQ(log.count(el::Level::Error, "wallet.mms", "Failed to deserialize message"), 1u);
  }
  // An unreadable inbox leaves the list as it was.
  for (const std::string &text : {std::string("not json"), std::string()})
  {
    scripted_transport t;
    t.client->answers.push_back({true, 200, text.empty() ? "<methodResponse/>" : reply(text)});
    std::vector<struct_init<transport_message_t>> got(2);
    test::log_capture log("wallet.mms:ERROR");
    // Returns true although nothing was read: the only traces are the log line and the untouched
    // list, so a caller cannot tell this from success by the result.
    EXPECT_TRUE(t.transporter.receive_messages({"BM-mine"}, got));
    EXPECT_EQ(got.size(), 2u);
    EXPECT_EQ(log.count(el::Level::Error, "wallet.mms", "Failed to deserialize messages"), 1u);
  }
  // A stop from another thread takes effect before the next entry.
  {
    scripted_transport t;
    t.client->answers.push_back({true, 200, reply(inbox)});
    // Joining the thread makes sure that the stop has happened before the answer is handed over.
    // It also requires that stop does not wait for the running request, or the join would never
    // return.
    t.client->during_invoke = [&] { std::thread([&] { t.transporter.stop(); }).join(); };
    std::vector<struct_init<transport_message_t>> got;
    EXPECT_FALSE(t.transporter.receive_messages({"BM-mine"}, got));
    // Entry m1 does match the address, so an empty list shows that the stop was seen before the
    // first entry was taken.
    EXPECT_TRUE(got.empty());
  }
}

// A reply without a string element yields an empty address. That must raise an error after the
// first request, before a join is sent for an address that does not exist.
TEST(TransportRequests, EmptyAddressIsNotJoined)
{
  scripted_transport t;
  t.client->answers.push_back({true, 200, "<methodResponse/>"});
  EXPECT_THROW(t.transporter.derive_transport_address("seed"), tools::error::bitmessage_api_error);
  ASSERT_EQ(t.client->requests.size(), 1u);
}

// Uses the real HTTP client against a local service. The default login is the one the service
// accepts, and the path in the address plays no part, as the "/" check in SendReceiveTrash
// confirms.
std::unique_ptr<message_transporter> real_transport(int port, const char *login = "alice:secret&pw")
{
  auto t = std::make_unique<message_transporter>(std::make_unique<hoxa::net_utils::http::http_simple_client>());
  t->set_options("http://127.0.0.1:" + std::to_string(port) + "/not/used", hoxa::wipeable_string(login));
  return t;
}

TEST(TransportService, SendReceiveTrash)
{
  fake_service service;
  auto t = real_transport(service.port);
  auto m = sample_message();
  std::vector<struct_init<transport_message_t>> got;
  // Reply texts are taken as they stand, entities and all: real addresses
  // hold none of the escaped characters.
  m.destination_transport_address = "BM-dest";
  ASSERT_TRUE(t->send_message(m));
  ASSERT_TRUE(t->receive_messages({"BM-dest"}, got));
  ASSERT_EQ(got.size(), 1u);
  expect_same(m, got[0]);
  // The id comes from the service and has replaced the "ignored" that the sender put in the
  // record.
  EXPECT_EQ(got[0].transport_id.size(), 64u);
  ASSERT_TRUE(t->delete_message(got[0].transport_id));
  // The list still holds the deleted message at this point, so an empty result shows both that the
  // service dropped it and that an empty inbox clears the list.
  ASSERT_TRUE(t->receive_messages({"BM-dest"}, got));
  EXPECT_TRUE(got.empty());
  for (const auto &line : service.bodies())
  {
    EXPECT_NE(line.find("\"path\": \"/\""), std::string::npos) << line;
    EXPECT_NE(line.find("application/xml; charset=utf-8"), std::string::npos);
  }
}

TEST(TransportService, ChansAreDeterministicAndRejoinable)
{
  fake_service service;
  auto t = real_transport(service.port);
  const std::string first = t->derive_transport_address("mms0123456789");
  // Joined already: the service's "already joined" answer is success.
  EXPECT_EQ(t->derive_transport_address("mms0123456789"), first);
  // Only the last character of the seed differs, and that must be enough for another address.
  EXPECT_NE(t->derive_transport_address("mms0123456780"), first);
  EXPECT_TRUE(t->delete_transport_address(first));
  // Leaving a second time succeeds too, because the answer for an address that is no longer there
  // is forgiven, as ReplyRules shows for code 0013.
  EXPECT_TRUE(t->delete_transport_address(first));

  // The passphrase is pycryptodome's Keccak of the seed and "chan", in hex.
  FILE *p = popen((std::string(VORN_PYTHON) + " " + VORN_FAKE_BITMESSAGE + " passphrase mms0123456789").c_str(), "r");
  ASSERT_NE(p, nullptr);
  // Room for the 64 hex digits, a newline and the final zero; the substr below cuts the newline
  // off.
  char buf[80] = {};
  ASSERT_NE(fgets(buf, sizeof buf, p), nullptr);
  pclose(p);
  const std::string passphrase = std::string(buf).substr(0, 64);
  // The passphrase does not appear in the request as plain text but as a base64 parameter, so its
  // encoded form is what to look for.
  bool seen = false;
  for (const auto &line : service.bodies())
    seen = seen || line.find(base64_encode(passphrase)) != std::string::npos;
  EXPECT_TRUE(seen);
}

TEST(TransportService, RefusalsRaise)
{
  // The HTTP client itself gives up on a refused login; either way nothing
  // counts as sent.
  {
    fake_service service;
    auto t = real_transport(service.port, "alice:wrong");
    // Expects the general error type, since a refused login may surface as a failed request or as
    // a status.
    EXPECT_THROW(t->delete_message("m"), tools::error::mms_error);
  }
  {
    fake_service service("status401");
    auto t = real_transport(service.port);
    EXPECT_THROW(t->send_message(sample_message()), tools::error::mms_error);
  }
  {
    fake_service service("status500");
    auto t = real_transport(service.port);
    // Here the exact type can be asked for: the client passes a 500 on as a response, and the
    // transporter turns the status into an API error.
    EXPECT_THROW(t->send_message(sample_message()), tools::error::bitmessage_api_error);
  }
  {
    // The same rule as for the unreadable inbox above, now with the real client: no text in the
    // reply means true and an unchanged list.
    fake_service service("nostring");
    auto t = real_transport(service.port);
    std::vector<struct_init<transport_message_t>> got(1);
    EXPECT_TRUE(t->receive_messages({"BM-x"}, got));
    EXPECT_EQ(got.size(), 1u);
  }
  {
    int port = 0;
    {
      // The inner block ends the service and keeps only its port number, so the connection attempt
      // that follows finds nobody listening.
      fake_service gone;
      port = gone.port;
    }
    auto t = real_transport(port);
    EXPECT_THROW(t->delete_message("m"), tools::error::no_connection_to_bitmessage);
  }
}
}  // namespace
