// What a screen reader is told about each control of the real window: its role, its name (a
// box by its label, a list by its frame, a button by its caption) and, for the labels whose text
// changes and for the picture, a description; the picture's description follows what it shows.
#include "WindowHarness.h"

#include <QAccessible>

using namespace lumidex;

namespace {

// Qt owns and caches the returned interface, so callers must not delete it. It is usable only
// while the widget lives, which means the harness has to outlive every use of the pointer.
QAccessibleInterface* Accessible(test::WindowHarness& harness, const char* name)
{
    return QAccessible::queryAccessibleInterface(harness.control<QWidget>(name));
}

} // namespace

class AccessibilityTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void controlsHaveRoleNameAndDescription_data();
    void controlsHaveRoleNameAndDescription();
    void nothingAPersonSeesChanges();
    void sizeBoxValueIsWhatIsTyped();
    void pictureDescriptionFollowsWhatIsShown();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

void AccessibilityTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // A failed check here makes Qt Test skip the test function, so no test runs without a usable
    // folder.
    QVERIFY(m_dir->isValid());
}

void AccessibilityTest::cleanup()
{
    // The harness was local to the test function and is already gone, so the window no longer
    // exists when the folder and its files are deleted.
    m_dir.reset();
}

void AccessibilityTest::controlsHaveRoleNameAndDescription_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("label");  // the label or frame it is labelled by; empty: none
    const auto row = [](const char* control, QAccessible::Role role, const char* name, const char* description = "",
                        const char* label = "") {
        QTest::newRow(control) << control << int(role) << name << description << label;
    };
    row("txtImageName", QAccessible::EditableText, "Image Name:", "", "Image Name:");
    row("txtImageHeight", QAccessible::EditableText, "Image Height:", "", "Image Height:");
    row("txtImageWidth", QAccessible::EditableText, "Image Width:", "", "Image Width:");
    row("txtImageDate", QAccessible::EditableText, "Image Date:", "", "Image Date:");
    row("txtThumbnailSize", QAccessible::EditableText, "Thumbnail Size:", "", "Thumbnail Size:");
    row("txtThumbnailDate", QAccessible::EditableText, "Thumbnail Date:", "", "Thumbnail Date:");
    row("lstThumbnailSize", QAccessible::List, "Thumbnail Size:");
    row("lstImageName", QAccessible::List, "Image Name:");
    // The size box by what it is for; its frame labels it.
    row("lstThumbnailStoreSize", QAccessible::ComboBox, "Thumbnail size to store", "", "Store Image:");
    row("lblCurrentTotalRecords", QAccessible::StaticText, "", "Current/Total records", "Record Selection:");
    row("lblMessage", QAccessible::StaticText, "", "Database size", "Record Selection:");
    row("ImageBox1", QAccessible::Graphic, "Picture", "no picture");
    row("cmdMoveFirst", QAccessible::Button, "First");
    row("cmdMovePrevious", QAccessible::Button, "Previous");
    row("cmdMoveNext", QAccessible::Button, "Next");
    row("cmdMoveLast", QAccessible::Button, "Last");
    row("cmdDelete", QAccessible::Button, "Delete");
    row("cmdDeleteAll", QAccessible::Button, "Delete All");
    row("cmdCompactDatabase", QAccessible::Button, "Compact Database");
    row("cmdSeletImage", QAccessible::Button, "Select Image", "Choose the picture to store");
    row("cmdStore", QAccessible::Button, "Store");
    row("cmdSizeFilter", QAccessible::Button, "Change Size");
    row("cmdSelectImage", QAccessible::Button, "Select Image", "Show only the records of the chosen image name");
    row("cmdExit", QAccessible::Button, "Exit");
}

void AccessibilityTest::controlsHaveRoleNameAndDescription()
{
    QFETCH(QString, control);
    QFETCH(int, role);
    QFETCH(QString, name);
    QFETCH(QString, description);
    QFETCH(QString, label);
    // No catalogue is opened, so the rows describe the window as it starts: "100" in the store
    // size box and "no picture" for the image.
    test::WindowHarness harness;
    QAccessibleInterface* accessible = Accessible(harness, qPrintable(control));
    QVERIFY(accessible);
    QCOMPARE(int(accessible->role()), role);
    // The two status labels are named by their changing text; the rest by a fixed name.
    if (!name.isEmpty())
        QCOMPARE(accessible->text(QAccessible::Name), name);
    // This comparison is unconditional, so a row with an empty description asserts that the
    // control has none.
    QCOMPARE(accessible->text(QAccessible::Description), description);
    if (!label.isEmpty()) {
        // A control may have several labelling widgets, so the expected one need only be among
        // them; the joined list shows what was found on failure.
        QStringList labels;
        for (const auto& [other, relation] : accessible->relations(QAccessible::Label))
            labels.append(other->text(QAccessible::Name));
        QVERIFY2(labels.contains(label), qPrintable(labels.join(u'|')));
    }
}

// The names come from the labels and frames beside the controls; none of their texts changes.
void AccessibilityTest::nothingAPersonSeesChanges()
{
    test::WindowHarness harness;
    // Only the first element spells out std::pair. The element type of the list is deduced from
    // it, and the remaining braces convert to that type.
    for (const auto& [label, text] : {std::pair{"lblImageName", "Image Name:"}, {"lblImageHeight", "Image Height:"},
                                      {"lblImageWidth", "Image Width:"}, {"lblImageDate", "Image Date:"},
                                      {"lblThumbnailSize", "Thumbnail Size:"}, {"lblThumbnailDate", "Thumbnail Date:"},
                                      {"lblRecordsCount", "Current/Total records"}})
        QCOMPARE(harness.control<QLabel>(label)->text(), QString::fromLatin1(text));
    // Both status labels are empty until a catalogue is opened.
    QCOMPARE(harness.control<QLabel>("lblCurrentTotalRecords")->text(), QString());
    QCOMPARE(harness.control<QLabel>("lblMessage")->text(), QString());
    QCOMPARE(harness.control<QComboBox>("lstThumbnailStoreSize")->currentText(), QStringLiteral("100"));
}

// The size box keeps its name whatever is typed into it; the text is its value, also as its line
// (its second part, after the list that pops up) reads it, and its list opens by its action.
void AccessibilityTest::sizeBoxValueIsWhatIsTyped()
{
    test::WindowHarness harness;
    QAccessibleInterface* box = Accessible(harness, "lstThumbnailStoreSize");
    QCOMPARE(box->text(QAccessible::Value), QStringLiteral("100"));
    harness.typeStoreSize(QStringLiteral("150"));
    QCOMPARE(box->text(QAccessible::Name), QStringLiteral("Thumbnail size to store"));
    QCOMPARE(box->text(QAccessible::Value), QStringLiteral("150"));
    QCOMPARE(box->childCount(), 2);
    QCOMPARE(int(box->child(0)->role()), int(QAccessible::List));
    QCOMPARE(box->child(1)->textInterface()->text(0, 3), QStringLiteral("150"));
    QCOMPARE(box->indexOfChild(box->child(1)), 1);
    QCOMPARE(box->child(1)->parent()->object(), box->object());
    QVERIFY(box->state().editable && box->state().collapsed);
    box->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
    QTRY_VERIFY(box->state().expanded);
    harness.control<QComboBox>("lstThumbnailStoreSize")->hidePopup();
    QCOMPARE(box->text(QAccessible::Value), QStringLiteral("150"));
}

// Names holding format markers must come out as they are, not with the sizes put into them.
void AccessibilityTest::pictureDescriptionFollowsWhatIsShown()
{
    // With chained QString::arg calls, a marker inside text already inserted is replaced by the
    // next call: "%1, %2 x %3" given this name and then 80 would turn the name's own %1 into 80.
    const QString recordName = QStringLiteral("/pictures/a %1 %2 'q'.jpg");
    const QString catalogue = m_dir->filePath(QStringLiteral("c.mdb"));
    test::FixtureRecord record;
    record.imageName = recordName;
    record.imageHeight = 60;
    record.imageWidth = 80;
    record.thumbnailImage = test::FileBytes(test::WritePicture(m_dir->filePath(QStringLiteral("t.jpg")), QSize(80, 60)));
    test::MakeCatalogue(catalogue, {record});
    // The markers stand in reverse order here, and the sides are 2 to 1 so that a swapped width
    // and height would show.
    const QString chosen = test::WritePicture(m_dir->filePath(QStringLiteral("new %2 %1.png")), QSize(300, 150), "png");

    test::WindowHarness harness;
    QAccessibleInterface* picture = Accessible(harness, "ImageBox1");
    // The text is queried anew on each call, while the same interface pointer serves all the steps
    // below.
    const auto description = [picture] { return picture->text(QAccessible::Description); };
    harness.open(catalogue);
    QCOMPARE(description(), recordName + QStringLiteral(", 80 x 60 pixels"));
    harness.typeStoreSize(QStringLiteral("100"));
    harness.choosePicture(chosen);
    // Before Store, the chosen picture is described at its full size.
    QCOMPARE(description(), chosen + QStringLiteral(", 300 x 150 pixels"));
    harness.click("cmdStore");
    QCOMPARE(harness.counter(), QStringLiteral("2/2"));
    // Storing moves to the new record, whose thumbnail is described: 300 x 150 fitted to 100 gives
    // 100 x 50.
    QCOMPARE(description(), chosen + QStringLiteral(", 100 x 50 pixels"));
    harness.click("cmdMoveFirst");
    QCOMPARE(description(), recordName + QStringLiteral(", 80 x 60 pixels"));
    harness.click("cmdDeleteAll");
    QCOMPARE(harness.counter(), QStringLiteral("0/0"));
    QCOMPARE(description(), QStringLiteral("no picture"));
    // Nothing above has fetched the messages, so this covers the whole sequence from opening to
    // Delete All.
    QCOMPARE(harness.messages(), QStringList());
}

// The generated main creates the application object that widgets need before any test runs.
QTEST_MAIN(AccessibilityTest)
#include "tst_accessibility.moc"
