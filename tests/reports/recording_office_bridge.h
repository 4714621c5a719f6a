/*
 * Stands in for an office suite in tests: callers drive it through the IOfficeBridge interface and
 * then compare Log with the lines they expect. Objects are bare numbered handles with no content;
 * what they seem to hold lives in two tables, answers keyed by lower-case name and values keyed by
 * handle and name. Calls and creations go through Answer, reads look at the stored values first,
 * and writes land in the store where later reads find them.
 */
#pragma once
// An office suite that records every late-bound call as one line of text
// and answers from what it was told: values set on an object are read back
// from it, answers given with On() come next, anything else is a new object.

#include "reports/office_bridge.h"

#include <QHash>
#include <QStringList>

namespace tlx::test {

class TRecordingOfficeBridge : public IOfficeBridge
{
public:
    using TAnswer = std::function<TOOValue(const TOOValue &AObject, const TOOValue::TArray &AArgs)>;

    // The bridge has to live in a shared_ptr, since NewObject hands weak_from_this() to the
    // handles it makes; on a bridge built any other way that pointer would be empty.
    static std::shared_ptr<TRecordingOfficeBridge> Create() { return std::make_shared<TRecordingOfficeBridge>(); }

    // The answer of every call or read of this name (any case).
    void On(const QString &AName, TAnswer AAnswer) { FAnswers[AName.toLower()] = std::move(AAnswer); }
    void On(const QString &AName, const TOOValue &AValue)
    {
        // The value is captured, so repeated calls get the same one; when it is an object, they
        // all see the same handle id.
        On(AName, [AValue](const TOOValue &, const TOOValue::TArray &) { return AValue; });
    }
    // A call or read of this name raises the text.
    void FailOn(const QString &AName, const QString &AText)
    {
        // Uses the same table as On(), so for one name the later of On() and FailOn() wins.
        On(AName, [AText](const TOOValue &, const TOOValue::TArray &) -> TOOValue { throw Exception(AText); });
    }
    // A value the suite holds on an object.
    void Store(const TOOValue &AObject, const QString &AName, const TOOValue &AValue)
    {
        FStore[Key(AObject, AName)] = AValue;
    }
    // Reads the table directly: nothing is logged, and a name that was not set gives an empty
    // value.
    TOOValue Stored(const TOOValue &AObject, const QString &AName) const { return FStore.value(Key(AObject, AName)); }
    // Ids start at 1 and are not used twice, so values stored for an old object cannot show up on
    // a new one.
    TOOValue NewObject() { return TOOValue::Object(std::make_shared<TOOHandle>(weak_from_this(), ++FLastId, 0)); }

    QStringList Log;
    int Released = 0;

    TOOValue CreateObject(const QString &AClassName) override
    {
        // The class name is looked up in the same table as method names, so On() can also supply
        // the object created here.
        const TOOValue r = Answer(AClassName, TOOValue(), {});
        Log << QStringLiteral("create %1 -> %2").arg(AClassName, r.Describe());
        return r;
    }
    TOOValue Invoke(const TOOValue &AObject, const QString &AName, const TOOValue::TArray &AArgs) override
    {
        CheckObject(AObject);
        QStringList args;
        for (const TOOValue &a : AArgs)
            args << a.Describe();
        // Built before the answer runs, so the raising and the normal path log the same text.
        const QString call = QStringLiteral("%1.%2(%3)").arg(AObject.Describe(), AName, args.join(QStringLiteral(", ")));
        TOOValue r;
        try {
            r = Answer(AName, AObject, AArgs);
        } catch (const Exception &) {
            Log << call + QStringLiteral(" raises");
            throw;
        }
        Log << (r.IsEmpty() ? call : call + QStringLiteral(" -> ") + r.Describe());
        return r;
    }
    TOOValue Get(const TOOValue &AObject, const QString &AName) override
    {
        CheckObject(AObject);
        // A stored value hides an answer of the same name. Reading a property that has neither
        // makes a new object each time, since the result is not stored.
        const auto stored = FStore.constFind(Key(AObject, AName));
        const TOOValue r = stored != FStore.constEnd() ? *stored : Answer(AName, AObject, {});
        Log << QStringLiteral("%1.%2 -> %3").arg(AObject.Describe(), AName, r.Describe());
        return r;
    }
    void Set(const TOOValue &AObject, const QString &AName, const TOOValue &AValue) override
    {
        CheckObject(AObject);
        Log << QStringLiteral("%1.%2 = %3").arg(AObject.Describe(), AName, AValue.Describe());
        // Without this check Answer would make an unwanted object and shift the ids in later log
        // lines. An answer that raises keeps the value out of the store, though the assignment is
        // already logged.
        if (FAnswers.contains(AName.toLower()))
            Answer(AName, AObject, {AValue});
        FStore[Key(AObject, AName)] = AValue;
    }
    TOOValue NewStruct(const TOOValue &AServiceManager, const QString &ATypeName) override
    {
        const TOOValue r = NewObject();
        Log << QStringLiteral("%1 struct %2 -> %3").arg(AServiceManager.Describe(), ATypeName, r.Describe());
        return r;
    }
    TOOValue TypedValue(const QString &ATypeName, const TOOValue &AValue) override
    {
        const TOOValue r = NewObject();
        Log << QStringLiteral("value %1 %2 -> %3").arg(ATypeName, AValue.Describe(), r.Describe());
        return r;
    }
    bool SameObject(const TOOValue &A, const TOOValue &B) override { return A.HandleId() == B.HandleId(); }
    // Counts only; the values stored for the handle stay.
    void Release(qint64, int) override { ++Released; }

private:
    // As the bridge answers a call on a reference that was let go.
    static void CheckObject(const TOOValue &AObject)
    {
        if (!AObject.IsObject())
            throw Exception(QStringLiteral("not an object"));
    }
    TOOValue Answer(const QString &AName, const TOOValue &AObject, const TOOValue::TArray &AArgs)
    {
        const QString name = AName.toLower();
        const auto a = FAnswers.constFind(name);
        if (a != FAnswers.constEnd())
            return (*a)(AObject, AArgs);
        // Calls that give nothing back.
        static const QStringList nothing{"set", "insert", "remove", "store", "copy", "move", "lock", "unlock",
                                         "add", "close", "terminate", "sort", "merge", "replaceall",
                                         "fillseries", "freezeatposition", "executedispatch", "addnewbyname",
                                         "collapse", "gotostart", "gotoend", "gotorange"};
        // Compares beginnings, after On() had its chance: insertByIndex matches "insert" and gives
        // an empty value, so its log line has no arrow.
        for (const QString &n : nothing)
            if (name.startsWith(n))
                return TOOValue();
        return NewObject();
    }
    static QString Key(const TOOValue &AObject, const QString &AName)
    {
        // Handle 5 and "String" give "5.string", so the case of a property name does not matter.
        return QString::number(AObject.HandleId()) + QLatin1Char('.') + AName.toLower();
    }

    QHash<QString, TAnswer> FAnswers;
    QHash<QString, TOOValue> FStore;
    qint64 FLastId = 0;
};

} // namespace tlx::test
