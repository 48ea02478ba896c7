// The stored layouts of site-defined forms: hand-built streams with properties the program does
// not know round-trip byte for byte, an edit keeps them, the text form, the widgets, and the
// refusals of damaged streams.
#include "platform/db/Connection.h"
#include "reports/KvxFormStream.h"
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

// Writes streams by hand, as another workstation's designer stored them.
struct StreamWriter {
    // Every stream starts with these four bytes and no terminating zero; the methods append to b
    // and return the writer, so calls chain in stored order.
    QByteArray b{"TPF0"};
    // One length byte, then the characters: "Left" becomes 4, 'L', 'e', 'f', 't'. The single byte
    // limits s to 255 characters; longer text needs a kind with a four-byte length, as the label's
    // caption uses.
    StreamWriter &str(const char *s) {
        b += char(std::strlen(s));
        b += s;
        return *this;
    }
    StreamWriter &raw(std::initializer_list<int> bytes) {
        for (int x : bytes) b += char(x);
        return *this;
    }
    // The bytes go out low first whatever the host's order, so 96 is stored as 60 00 00 00 in hex.
    StreamWriter &int32(qint32 v) {
        char c[4];
        qToLittleEndian(v, c);
        b.append(c, 4);
        return *this;
    }
    // A zero byte stands where the next name or value would start, so the same byte closes
    // properties, children, lists, sets and collection items.
    StreamWriter &end() { return raw({0}); }
};

// Each component is class, name, properties, zero, children, zero. The root's children sit between
// its two zeros, and a control without children still needs both.
QByteArray interview() {
    StreamWriter w;
    w.str("TfrmUserDefInterview").str("frmUserDefInterview");
    // The first byte after a property's name is the kind of its value: 2 is followed by one byte,
    // 3 by two, low byte first. 0x20, 0x03 is 0x0320, or 800, and 0x58, 0x02 is 600.
    w.str("Left").raw({2, 10}).str("ClientWidth").raw({3, 0x20, 0x03}).str("ClientHeight").raw({3, 0x58, 0x02});
    w.str("Caption").raw({6}).str("Intake Interview");
    w.str("Font.Charset").raw({7}).str("DEFAULT_CHARSET");
    // Kind 11 is a set: names follow one another until an empty one, which is the zero byte.
    w.str("BorderIcons").raw({11}).str("biSystemMenu").str("biMinimize").raw({0});
    w.str("PixelsPerInch").raw({4}).int32(96);
    // The last two bytes are the exponent 0x4002, which is 3 above the bias 0x3FFF; the top
    // mantissa byte 0xD0 makes 1.625, and 1.625 * 8 = 13.
    w.str("TextHeight").raw({5, 0, 0, 0, 0, 0, 0, 0, 0xD0, 0x02, 0x40}); // 13.0 as 80 bits
    w.end();
    // A label with a collection and binary data the program does not map.
    w.str("TLabel").str("lblQuestion");
    w.str("Left").raw({2, 8}).str("Top").raw({2, 12}).str("Width").raw({3, 0x2C, 0x01}).str("Height").raw({2, 20});
    // Kind 18 is UTF-16 text, and its four-byte length counts characters, not bytes: 6 here,
    // taking 12 bytes.
    w.str("Caption").raw({18}).int32(6);
    // The range covers the literal's terminating zero too; without the break it would be written
    // as a seventh character and put the rest of the stream out of step.
    for (char16_t c : u"Caf\u00e9 ?") {
        if (!c) break;
        w.raw({int(c & 0xFF), int(c >> 8)});
    }
    w.str("Glyph.Data").raw({10}).int32(3).raw({1, 2, 3});
    // In the collection a 1 opens an item and a 0 closes it. The second item has an integer before
    // its 1 (kind 2, value 1), which the text form shows as "item [1]"; the final zero closes the
    // collection.
    w.str("Columns").raw({14, 1}).str("Width").raw({2, 40}).raw({0}).raw({2, 1, 1}).str("Width").raw({2, 50}).raw({0, 0});
    w.str("Items.Strings").raw({1, 6}).str("Yes").raw({6}).str("No").raw({0});
    w.end().end(); // properties, children
    // An edit bound to a field, and a check box at a child position.
    w.str("TDBEdit").str("edtCharges").str("Left").raw({2, 8}).str("Top").raw({2, 40}).str("Width").raw({2, 120});
    w.str("Height").raw({2, 21}).str("DataField").raw({6}).str("CHARGES").end().end();
    // The bytes before the class name are a flag byte and an integer value, here kind 2 holding 3.
    // The reader keeps all three as the component's Prefix.
    w.raw({0xF2, 2, 3}).str("TDBCheckBox").str("chkTrusty").str("Caption").raw({6}).str("Trusty");
    // Kind 9 is True by itself, with no bytes after it.
    w.str("Checked").raw({9}).end().end();
    w.end(); // root's children
    return w.b;
}

TEST(KvxFormStream, HandBuiltStreamsRoundTripByteForByte) {
    const QByteArray stored = interview();
    auto root = ReadKvxForm(stored, "Intake");
    EXPECT_EQ(root->ClassName, "TfrmUserDefInterview");
    ASSERT_EQ(root->Children.size(), 3u);
    EXPECT_EQ(root->Children[0]->value("Caption").toString(), QString::fromUtf16(u"Caf\u00e9 ?"));
    EXPECT_EQ(root->Children[1]->value("DataField").toString(), "CHARGES");
    EXPECT_EQ(root->Children[2]->value("Checked").toBool(), true);
    EXPECT_EQ(root->value("ClientWidth").toInt(), 800);
    // This comes before any edit, so it compares what was read with what was stored, including the
    // values whose meaning the form code does not use.
    EXPECT_EQ(WriteKvxForm(*root), stored);

    // An edit of the properties the program maps keeps every other one as stored.
    root->Children[1]->setValue("Top", 300);
    root->Children[1]->setValue("DataField", "ENEMIES");
    const QByteArray edited = WriteKvxForm(*root);
    auto again = ReadKvxForm(edited, "Intake");
    // The stored 40 took one byte after its kind; 300 does not fit there, so the edit also changes
    // the value's kind and the stream's length.
    EXPECT_EQ(again->Children[1]->value("Top").toInt(), 300);
    EXPECT_EQ(again->Children[1]->value("DataField").toString(), "ENEMIES");
    EXPECT_EQ(again->Children[0]->property("Glyph.Data")->Raw, root->Children[0]->property("Glyph.Data")->Raw);
    EXPECT_EQ(again->Children[0]->property("Columns")->Raw, root->Children[0]->property("Columns")->Raw);
    EXPECT_EQ(again->Children[2]->Prefix, QByteArray("\xF2\x02\x03", 3)) << "the child position stays";
    // Writing what was just read must change nothing, so an edited layout is as stable as a stored
    // one.
    EXPECT_EQ(WriteKvxForm(*again), edited);
    // Values of every size write back in the kind that holds them.
    const struct {
        QVariant value;
        // The size includes the kind byte. 5 fits one signed byte, so 2; -200 is below -128 and
        // takes two, so 3; 70000 is above 32767 and takes four, so 5; True is its kind alone; "x"
        // is kind, length and one character.
        int kind, size;
    } sizes[] = {{5, 2, 2}, {-200, 3, 3}, {70000, 4, 5}, {true, 9, 1}, {QString("x"), 6, 3}};
    for (const auto &s : sizes) {
        // The root has no Tag at first, so the first pass adds the property and the later ones
        // replace its value, changing its kind each time.
        root->setValue("Tag", s.value);
        EXPECT_EQ(int(root->property("Tag")->Raw[0]), s.kind);
        EXPECT_EQ(root->property("Tag")->Raw.size(), s.size);
        EXPECT_EQ(ReadKvxForm(WriteKvxForm(*root), "Intake")->value("Tag"), s.value);
    }
}

TEST(KvxFormStream, TextFormAndWidgets) {
    auto root = ReadKvxForm(interview(), "Intake");
    const QString text = KvxFormToText(*root);
    // Each entry is searched for separately, so their order is not checked. The line breaks and
    // indents inside an entry do count, and é is expected as #233 between two quoted pieces.
    for (const char *line :
         {"object frmUserDefInterview: TfrmUserDefInterview\n", "  Caption = 'Intake Interview'\n",
          "  Font.Charset = DEFAULT_CHARSET\n", "  BorderIcons = [biSystemMenu, biMinimize]\n", "  TextHeight = 13\n",
          "  object lblQuestion: TLabel\n", "    Caption = 'Caf'#233' ?'\n", "    Glyph.Data = {\n      010203}\n",
          "    Columns = <\n      item\n        Width = 40\n      end\n      item [1]\n        Width = 50\n      end>\n",
          "    Items.Strings = (\n      'Yes'\n      'No')\n", "    DataField = 'CHARGES'\n",
          "  object chkTrusty: TDBCheckBox\n    Caption = 'Trusty'\n    Checked = True\n  end\nend\n"})
        EXPECT_TRUE(text.contains(QLatin1String(line))) << line << "\n" << text.toStdString();
    // The caller's widget stands for the root component and takes its caption as title; the
    // controls become its descendants, found by their stored names.
    QWidget form;
    BuildKvxFormWidgets(*root, &form);
    EXPECT_EQ(form.windowTitle(), "Intake Interview");
    auto *edit = form.findChild<QLineEdit *>("edtCharges");
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->geometry(), QRect(8, 40, 120, 21));
    // Several stored classes can share one Qt class, so the stored class name is kept as a
    // property of the widget.
    EXPECT_EQ(edit->property("tvxClass").toString(), "TDBEdit");
    ASSERT_TRUE(form.findChild<QCheckBox *>("chkTrusty"));
    EXPECT_EQ(form.findChild<QLabel *>("lblQuestion")->text(), QString::fromUtf16(u"Caf\u00e9 ?"));
}

// A stored label's '&' marks its key, never shows as written: with a focus control the label takes
// the key for it, without one the mark is left out; "&&" is one '&', and a label that shows its
// caption as written (ShowAccelChar False) keeps it.
TEST(KvxFormStream, LabelsShowTheirKeysNeverTheMark) {
    TKvxFormComponent root;
    root.ClassName = "TfrmUserDefInterview";
    root.Name = "frmUserDefInterview";
    AddKvxFormControl(root, "TLabel", "lblName", {8, 8, 60, 13})->setValue("Caption", "&Name");
    // The label names its focus control before that control is added, so the buddy can only be set
    // once the edit's widget exists.
    root.find("lblName")->setIdent("FocusControl", "edtName");
    AddKvxFormControl(root, "TDBEdit", "edtName", {80, 8, 120, 21});
    TKvxFormComponent *box = AddKvxFormControl(root, "TGroupBox", "gbOrder", {8, 40, 200, 80});
    AddKvxFormControl(*box, "TLabel", "lblOrder", {8, 16, 90, 13})->setValue("Caption", "Order &By");
    // With no focus control "&&" becomes one '&' and the single mark goes, which gives "Fines &
    // Fees".
    AddKvxFormControl(root, "TLabel", "lblFees", {8, 130, 90, 13})->setValue("Caption", "Fines && F&ees");
    AddKvxFormControl(root, "TLabel", "lblAsWritten", {8, 150, 90, 13})->setValue("Caption", "R&D");
    root.find("lblAsWritten")->setValue("ShowAccelChar", false);
    QWidget form;
    BuildKvxFormWidgets(root, &form);
    auto *name = form.findChild<QLabel *>("lblName");
    // The mark stays in the text here because QLabel needs it to form the shortcut for its buddy
    // and does not draw it as '&'.
    EXPECT_EQ(name->text(), "&Name");
    EXPECT_EQ(name->buddy(), form.findChild<QLineEdit *>("edtName"));
    EXPECT_EQ(form.findChild<QLabel *>("lblOrder")->text(), "Order By");
    EXPECT_EQ(form.findChild<QLabel *>("lblFees")->text(), "Fines & Fees");
    EXPECT_EQ(form.findChild<QLabel *>("lblAsWritten")->text(), "R&D");
    EXPECT_EQ(form.findChild<QLabel *>("lblAsWritten")->buddy(), nullptr);
}

// Damaged streams are refused with a message naming the form.
TEST(KvxFormStream, DamagedStreamsAreRefused) {
    const QByteArray good = interview();
    QByteArray unknownClass = good;
    // Both names have seven letters, so the length byte still fits and the class is the only thing
    // wrong with the stream.
    unknownClass.replace("\x07TDBEdit", 8, "\x07TDBGrid", 8);
    QByteArray longLength = good;
    const int trusty = longLength.indexOf("\x06\x06Trusty");
    // A pattern that is not found gives -1, and the next line would then overwrite the first byte,
    // damaging something other than the length.
    ASSERT_GT(trusty, 0);
    longLength[trusty + 1] = char(200); // the last text's length runs past the end
    const int caption = good.indexOf("\x06\x10Intake Interview");
    ASSERT_GT(caption, 0);
    QByteArray shortLength = good;
    // The caption now ends after "Intake", and the space (32) is read as the length of a property
    // name. Those 32 bytes run through "DEFAULT_", so the 'C' after it lands where a kind is
    // expected.
    shortLength[caption + 1] = char(6); // the rest of the text is read as what follows
    QByteArray badBinary = good;
    const int glyph = badBinary.indexOf("Glyph.Data") + 10;
    // The index points at the kind byte, so the length starts one further on. It now claims
    // 16777216 bytes, far more than the stream holds.
    qToLittleEndian<qint32>(1 << 24, badBinary.data() + glyph + 1);
    // The first case loses just the three closing zeros, the second ends inside the four-byte
    // signature, and the last has one byte too many after a complete layout.
    const struct {
        const char *what;
        QByteArray stream;
        const char *message;
    } cases[] = {
        {"cut short", good.left(good.size() - 3), "it is cut short"},
        {"cut in the header", good.left(3), "it is cut short"},
        {"not a layout", QByteArray("<form/>"), "it is not a stored layout"},
        {"unknown class", unknownClass, "holds the unknown control class TDBGrid"},
        {"length past the end", longLength, "a length runs past its end"},
        {"binary length past the end", badBinary, "a length runs past its end"},
        {"length shorter than its text", shortLength, "cannot be read"},
        {"bytes after the end", good + QByteArray(1, 0), "a length does not match what follows it"},
    };
    for (const auto &c : cases) {
        try {
            ReadKvxForm(c.stream, "Intake");
            // Reached only when the stream was read without an exception, which is the failure
            // this test looks for.
            ADD_FAILURE() << c.what;
        } catch (const db::Error &e) {
            EXPECT_TRUE(e.message().contains("form \"Intake\"")) << c.what << ": " << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QLatin1String(c.message))) << c.what << ": " << e.message().toStdString();
        }
    }
}

} // namespace

// A layout past one of the limits is refused with the form's name; one at the limit is read.
TEST(KvxFormStream, LayoutsPastTheLimitsAreRefused) {
    auto form = [] {
        auto root = std::make_unique<TKvxFormComponent>();
        root->ClassName = "TfrmUserDefInterview";
        root->Name = "frmUserDefInterview";
        return root;
    };
    // A label whose item list holds lists `depth` deep.
    auto nestedLists = [&](int depth) {
        auto root = form();
        // The value is put in as raw bytes: depth ones open the lists and as many zeros close
        // them, so depth 2 gives 1, 1, 0, 0, a list holding one empty list.
        AddKvxFormControl(*root, "TLabel", "lblNested", {})
            ->Properties.push_back({"Items.Strings", QByteArray(depth, 1) + QByteArray(depth, 0)});
        return WriteKvxForm(*root);
    };
    auto nestedPanels = [&](int depth) {
        auto root = form();
        TKvxFormComponent *parent = root.get();
        // Each panel goes inside the one before, and the root is not counted: the limit case has
        // that many panels below it.
        for (int i = 0; i < depth; ++i)
            parent = AddKvxFormControl(*parent, "TPanel", QString("pnl%1").arg(i), {});
        return WriteKvxForm(*root);
    };
    auto labels = [&](int count) {
        auto root = form();
        // The labels are siblings with numbered names, so neither the nesting limit nor the check
        // for equal names can refuse the stream first.
        for (int i = 0; i < count; ++i)
            AddKvxFormControl(*root, "TLabel", QString("lbl%1").arg(i), {});
        return WriteKvxForm(*root);
    };
    // A stream of `size` bytes: a label whose caption takes what the rest leaves.
    auto sized = [&](qsizetype size) {
        auto root = form();
        TKvxFormComponent *label = AddKvxFormControl(*root, "TLabel", "lblLong", {});
        // 300 characters are already too many for a one-byte length, so this trial caption has the
        // same overhead as the long one that replaces it.
        label->setValue("Caption", QString(300, 'x'));
        // What remains is the size of everything but the text, at one byte per 'x'; a caption of
        // size - rest characters then fills the stream exactly.
        const qsizetype rest = WriteKvxForm(*root).size() - 300;
        label->setValue("Caption", QString(size - rest, 'x'));
        return WriteKvxForm(*root);
    };
    auto sameName = [&](const char *first, const char *second) {
        auto root = form();
        // Class and field differ between the two controls, so the name is all that can clash. Case
        // does not tell names apart: "Answer" and "ANSWER" are refused.
        AddKvxFormControl(*root, "TDBEdit", first, {})->setValue("DataField", "CHARGES");
        AddKvxFormControl(*root, "TDBMemo", second, {})->setValue("DataField", "NOTES");
        return WriteKvxForm(*root);
    };
    // The size cases prove something only if the helper hits its target to the byte.
    ASSERT_EQ(sized(kKvxFormMaxBytes).size(), kKvxFormMaxBytes);
    const struct {
        const char *what;
        QByteArray stream;
        // The limits in these texts are written out as digits, so changing one of the constants
        // means changing its message here too.
        const char *refusal; // none: read
    } cases[] = {
        {"lists at the limit", nestedLists(kKvxFormMaxDepth), nullptr},
        {"lists past it", nestedLists(kKvxFormMaxDepth + 1), "its values are nested more than 32 deep"},
        {"panels at the limit", nestedPanels(kKvxFormMaxDepth), nullptr},
        {"panels past it", nestedPanels(kKvxFormMaxDepth + 1), "its controls are nested more than 32 deep"},
        {"controls at the limit", labels(kKvxFormMaxControls), nullptr},
        {"controls past it", labels(kKvxFormMaxControls + 1), "it holds more than 2000 controls"},
        {"size at the limit", sized(kKvxFormMaxBytes), nullptr},
        {"size past it", sized(kKvxFormMaxBytes + 1), "it is larger than 2097152 bytes"},
        {"names of their own", sameName("edtAnswer", "memAnswer"), nullptr},
        {"one name, two classes", sameName("Answer", "ANSWER"), "two of its controls are named ANSWER"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        try {
            ReadKvxForm(c.stream, "Intake");
            // Getting here means the stream was read, which is right only for a case without a
            // refusal.
            EXPECT_FALSE(c.refusal) << "read";
        } catch (const db::Error &e) {
            // Stops before the comparison below uses a null refusal, and shows why a stream at the
            // limit was turned down.
            ASSERT_TRUE(c.refusal) << e.message().toStdString();
            EXPECT_EQ(e.message(),
                      QString("The stored layout of form \"Intake\" is refused: %1.").arg(c.refusal));
        }
    }
}
