/*
 * Each constructor first hands the object to its base, then reads through GetProp, because the
 * parameter has been moved from by then. Texts, codes and dictionaries become plain fields, while
 * tags stay a wrapped object whose values are looked up on request. An exception during these
 * reads means no facade exists, and the event broker then skips its handler.
 */
#include "cic/CicDataTypes.h"

TResult::TResult(TClrObject o) : TFacade(std::move(o)) {
    FFullError = GetProp(QStringLiteral("FullError"))->GetAsString();
    FMessage = GetProp(QStringLiteral("Message"))->GetAsString();
    // 1 becomes rtSuccess; a number without an enumerator is kept, not turned into rtUnknown.
    FResultType = TResultType(GetProp(QStringLiteral("Type"))->GetAsInteger());
}

TLoginResult::TLoginResult(TClrObject o) : TResult(std::move(o)) {
    FSubType = TLoginResultType(GetProp(QStringLiteral("SubType"))->GetAsInteger());
    const QVariant extended = GetProp(QStringLiteral("ExtendedData"))->GetValue();
    LoadDictionary(FExtendedData, ClrObjectOf(extended));
}

TCICMessage::TCICMessage(TClrObject o) : TFacade(std::move(o)) {
    FRawMessageString = GetProp(QStringLiteral("RawMessageString"))->GetAsString();
    FData = GetProp(QStringLiteral("Data"))->GetAsString();
    FRequestID = GetProp(QStringLiteral("RequestID"))->GetAsString();
    FResponseID = GetProp(QStringLiteral("ResponseID"))->GetAsString();
    const std::shared_ptr<IClrProperty> tags = GetProp(QStringLiteral("TagSet"));
    // A null tag set leaves the pointer empty, so callers of GetTagSet must test it.
    if (!tags->GetIsNull()) FTagSet = std::make_shared<TCICTagSet>(tags->GetAsClrObject());
}

TCICQuery::TCICQuery(TClrObject o) : TFacade(std::move(o)) {
    FMessageType = GetProp(QStringLiteral("MessageType"))->GetAsString();
    FRequestID = GetProp(QStringLiteral("RequestId"))->GetAsString();
    LoadDictionary(FRequestValues, ClrObjectOf(GetProp(QStringLiteral("RequestValues"))->GetValue()));
    FSubject = GetProp(QStringLiteral("Subject"))->GetAsString();
    FTime = GetProp(QStringLiteral("Time"))->GetAsDateTime();
}
