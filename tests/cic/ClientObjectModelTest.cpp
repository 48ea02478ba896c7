// The object model the CIC client is reached through, the typed facades over it and the event
// brokers: what the CIC service relies on, without any network.
#include "cic/CICFacade.h"
#include <gtest/gtest.h>

namespace {

// Feeds in-memory property bags to the facade layer and checks how values convert, copy and travel
// both ways. Nested calls to this helper, wrapped by ClrValue, build the object trees, and their
// shared type name "Test" is what such an object yields when read as text. Some tests go from a
// property map to typed getters, others from a raw Invoke to a typed handler. The last one joins
// both directions: the facade stores its handlers as properties of a recording client, and the
// test fires one of them as the client would.
TClrObject object(const QVariantMap &properties) {
    return std::make_shared<TClientValueObject>(QStringLiteral("Test"), properties);
}

TEST(ClientObjectModel, PropertiesConvertOrFailByName) {
    // "Empty" holds a default QString, which Qt itself calls null, yet the property must read as
    // not null. "NoChild" wraps a null object reference and must count as null, just like the bare
    // QVariant in "Null".
    const TClrObject o = object({{"Null", QVariant()},
                                 {"Empty", QString()},
                                 {"Five", 5},
                                 {"Text", "abc"},
                                 {"Yes", "true"},
                                 {"When", "2026-03-01T10:30:00"},
                                 {"Child", ClrValue(object({{"X", 1}}))},
                                 {"NoChild", ClrValue(nullptr)}});
    const TFacade f(o);
    struct Case {
        const char *name;
        bool isNull;
        const char *asString;
    } const cases[] = {{"Null", true, ""},     {"Empty", false, ""},  {"Five", false, "5"},
                       {"Text", false, "abc"}, {"NoChild", true, ""}, {"Child", false, "Test"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(f.GetProp(QLatin1String(c.name))->GetIsNull(), c.isNull);
        // Reading as text does not throw for these cases: a null gives an empty string, 5 gives
        // "5" and an object gives its type name.
        EXPECT_EQ(f.GetProp(QLatin1String(c.name))->GetAsString(), QLatin1String(c.asString));
    }
    EXPECT_EQ(f.GetProp("Five")->GetAsInteger(), 5);
    // A null reads as 0, while text that is no number throws further down, so a caller that must
    // tell null from zero has to ask GetIsNull first.
    EXPECT_EQ(f.GetProp("Null")->GetAsInteger(), 0);
    EXPECT_TRUE(f.GetProp("Yes")->GetAsBoolean());
    // The text carries no offset and must come out as local time, because the expected QDateTime
    // is built in local time.
    EXPECT_EQ(f.GetProp("When")->GetAsDateTime(), QDateTime(QDate(2026, 3, 1), QTime(10, 30)));
    EXPECT_EQ(f.GetProp("Child")->GetAsClrObject()->GetProperty("X").toInt(), 1);
    EXPECT_THROW(f.GetProp("Text")->GetAsInteger(), EClientError);
    EXPECT_THROW(f.GetProp("Text")->GetAsClrObject(), EClientError);
    EXPECT_THROW(f.GetProp("Missing")->GetValue(), EClientError);
    EXPECT_THROW(f.GetProp("Five")->SetAsInteger(6), EClientError) << "a value object is read only";
}

TEST(ClientObjectModel, DictionariesCopyWholeOrLeaveTheTargetEmpty) {
    QMap<QString, QString> target{{"Old", "1"}};
    TFacade::LoadDictionary(target, object({}));
    EXPECT_TRUE(target.isEmpty()) << "not a dictionary: emptied, not left as it was";
    auto d = std::make_shared<TClientDictionary>();
    d->Add("B", "2");
    d->Add("A", "1");
    // A duplicate key is refused rather than overwritten, so "A" still maps to "1" in the
    // comparison below.
    EXPECT_THROW(d->Add("A", "again"), EClientError);
    TFacade::LoadDictionary(target, d);
    // The extra parentheses keep the preprocessor from splitting the macro argument at the commas
    // inside the angle brackets and braces.
    EXPECT_EQ(target, (QMap<QString, QString>{{"A", "1"}, {"B", "2"}}));

    QStringList list{"stale"};
    // Items that are not strings are converted, not skipped: 2 becomes "2" and the object becomes
    // "Test". The old "stale" entry must be gone.
    TFacade::LoadStringsFromEnumerable(QVariantList{"x", 2, ClrValue(object({}))}, list);
    EXPECT_EQ(list, (QStringList{"x", "2", "Test"}));
    TFacade::LoadStringsFromEnumerable(QVariant(), list);
    EXPECT_TRUE(list.isEmpty());
}

TEST(ClientObjectModel, ResultsMessagesAndQueriesCopyTheirProperties) {
    // The numbers map to enum values, Type 1 to rtSuccess and SubType 3 to ltPasswordExpired.
    // ExtendedData is present but of the wrong kind, which gives an empty map instead of an error.
    const TLoginResult plain(object({{"FullError", ""},
                                     {"Message", "m"},
                                     {"Type", 1},
                                     {"SubType", 3},
                                     {"ExtendedData", "not a dictionary"}}));
    EXPECT_EQ(plain.GetResultType(), rtSuccess);
    EXPECT_EQ(plain.GetSubType(), TLoginResultType::ltPasswordExpired);
    EXPECT_TRUE(plain.GetExtendedData().isEmpty());
    // SubType and ExtendedData are left out here. The constructor itself throws, so a result
    // object cannot exist half filled.
    EXPECT_THROW(TLoginResult(object({{"FullError", ""}, {"Message", ""}, {"Type", 1}})), EClientError)
        << "a missing property fails the facade";

    const TCICMessage m(object({{"RawMessageString", "RAW"},
                                {"Data", "D"},
                                {"RequestID", "Q1"},
                                {"ResponseID", "R1"},
                                {"TagSet", ClrValue(object({{"MessageType", "NCIC"}}))}}));
    EXPECT_EQ(m.GetRequestID(), "Q1");
    EXPECT_EQ(m.GetResponseID(), "R1");
    // Stops the test on a null tag set, which the next line would dereference.
    ASSERT_TRUE(m.GetTagSet());
    EXPECT_EQ(m.GetTagSet()->GetTag("MessageType")->GetAsString(), "NCIC");

    // The query's id is read from "RequestId".
    const TCICQuery q(object({{"MessageType", "QW"},
                              {"RequestId", "Q2"},
                              {"RequestValues", ClrValue(std::make_shared<TClientDictionary>(
                                                    QMap<QString, QString>{{"Name", "A,B,"}}))},
                              {"Subject", "S"},
                              {"Time", QDateTime(QDate(2026, 1, 2), QTime(3, 4))}}));
    EXPECT_EQ(q.GetRequestID(), "Q2");
    // The trailing comma must survive, as the value is copied verbatim and not split or trimmed.
    EXPECT_EQ(q.GetRequestValues().value("Name"), "A,B,");
}

TEST(ClientObjectModel, BrokerAnswersSuccessWhateverTheHandlerDoes) {
    using Broker = TEventBroker<TCICMessageArgs, TSingleReturnEventArgs<ICICMessage, TCICMessage>>;
    Broker broker(nullptr);
    EXPECT_EQ(broker.Invoke({}, object({{"Value", QVariant()}})), 0) << "no handler: nothing happens";

    int calls = 0;
    std::shared_ptr<TCICMessageArgs> seen;
    broker.SetOnExecute([&](ICICFacade *, const std::shared_ptr<TCICMessageArgs> &a) {
        // Counting and storing come before the throw. Invoke returns 0 either way, so these two
        // variables are the only proof that the handler ran.
        ++calls;
        seen = a;
        throw EClientError("handler failed");
    });
    EXPECT_EQ(broker.Invoke({}, object({{"Value", QVariant()}})), 0);
    EXPECT_EQ(calls, 1);
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->GetValue(), nullptr) << "a null value arrives as nothing";
    // Arguments that cannot be wrapped never reach the handler.
    EXPECT_EQ(broker.Invoke({}, object({{"Value", "not an object"}})), 0);
    // Still 1: the failed wrapping also ends in 0, and only the unchanged count shows that the
    // handler was skipped.
    EXPECT_EQ(calls, 1);
    broker.SetOnExecute(nullptr);
    EXPECT_EQ(broker.Invoke({}, object({{"Value", QVariant()}})), 0);
    EXPECT_EQ(calls, 1);
}

// A client that records what the facade calls.
class RecordingClient : public TClientObject {
public:
    QString TypeName() const override { return QStringLiteral("Recording"); }
    // An unknown name gives an invalid QVariant here instead of an error, so a property that was
    // never set later reads as a null handler.
    QVariant GetProperty(const QString &name) const override { return props.value(name); }
    void SetProperty(const QString &name, const QVariant &value) override { props.insert(name, value); }
    QVariant Invoke(const QString &method, const QVariantList &args) override {
        calls << qMakePair(method, args);
        return answer;
    }
    QVariantMap props;
    QList<QPair<QString, QVariantList>> calls;
    // Stays invalid unless a test sets it, which is why the facade calls below return nullptr.
    QVariant answer;
};

TEST(ClientObjectModel, FacadeSubscribesItsSixEventsAndPassesArgumentsAsTheClientTakesThem) {
    auto client = std::make_shared<RecordingClient>();
    {
        // The inner scope destroys the facade while the client lives on, so the check after it can
        // see what the destructor left behind.
        TCICFacade f(client);
        for (const char *e : {"LoginComplete", "LogoutComplete", "DidReceiveCICQueryConfig",
                              "DidPostCICQuery", "DidReceiveNewMessage", "MessageSelected"})
            EXPECT_TRUE(client->props.value(QLatin1String(e)).value<TClrEventHandler>()) << e;

        EXPECT_EQ(f.SelectMessage(nullptr, {}, "Q1", true), nullptr);
        ASSERT_EQ(client->calls.size(), 1);
        EXPECT_FALSE(client->calls[0].second[1].isValid()) << "no classes travel as an empty value";
        f.SelectMessage(nullptr, {"A", "B"}, "Q1", false);
        // Recorded arguments keep the order of the call, so index 1 is the class list and index 2
        // the request id.
        EXPECT_EQ(client->calls[1].second[1].toList(), (QVariantList{"A", "B"}));
        EXPECT_EQ(client->calls[1].second[2].toString(), "Q1");

        EXPECT_EQ(f.PopUpQueryView(nullptr, qtQueryWantedPersonByNameAndDOB, true), nullptr) << "abandoned";
        EXPECT_EQ(client->calls[2].first, "PopUpQueryView");
        // The query type travels as its plain number, here 16, not as an enum value.
        EXPECT_EQ(client->calls[2].second[1].toUInt(), 16u);

        // A message event reaches the handler as the facade's own typed message.
        QString got;
        // The handler is set after the facade has subscribed and still gets the event, because the
        // client holds the broker rather than the handler.
        f.GetDidReceiveNewMessage().SetOnExecute(
            [&](ICICFacade *sender, const std::shared_ptr<TCICMessageArgs> &a) {
                EXPECT_EQ(sender, &f);
                got = a->GetValue()->GetResponseID();
            });
        const TClrEventHandler h = client->props.value("DidReceiveNewMessage").value<TClrEventHandler>();
        // TagSet is present but null, and the message must still be built without tags.
        h->Invoke({}, object({{"Value", ClrValue(object({{"RawMessageString", ""},
                                                         {"Data", ""},
                                                         {"RequestID", "Q"},
                                                         {"ResponseID", "R"},
                                                         {"TagSet", QVariant()}}))}}));
        // Also catches a failed conversion: Invoke would hide it, and the text would stay empty.
        EXPECT_EQ(got, "R");
    }
    EXPECT_FALSE(client->props.value("DidReceiveNewMessage").value<TClrEventHandler>())
        << "a freed facade is no longer called";
}

} // namespace
