/*
 * Tests Skin, which loads a built-in or on-disk .skn bundle into files reachable by path under
 * Root() and exposes its style sheet, its menu style sheet and its element images. It also tests
 * ApplySkin, which dresses a widget tree with a skin, or strips it when given null. Skin::Load
 * accepts only built-in names and returns the same object for a repeated name. LoadFile and
 * LoadData accept any path or bytes and take the skin's name from the file name given. Each
 * failure tested returns null and writes one stderr line. The skin list maps language numbers to
 * main skins.
 */
#include "skin/Skin.h"

#include <QFile>
#include <QImage>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include "skin/SkinElements.h"
#include "skin/SkinList.h"

namespace ostrel {
namespace {

// Returns empty bytes when the file cannot be opened, which callers catch with their non-empty
// assertions.
QByteArray BuiltBundle(const QString& name) {
    QFile file(QString(OSTREL_SKIN_BUNDLE_DIR) + "/" + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Returns true at the first pixel with non-zero alpha, so an image that is empty or fully
// transparent gives false.
bool HasVisiblePixels(const QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > 0) {
                return true;
            }
        }
    }
    return false;
}

// Each required element must be present, render to a non-null pixmap and draw at least one visible
// pixel.
TEST(SkinTest, EveryBuiltInSkinHoldsEveryRequiredElement) {
    for (const QString& name : Skin::BuiltInNames()) {
        const auto skin = Skin::Load(name);
        ASSERT_NE(skin, nullptr) << name.toStdString();
        EXPECT_EQ(skin->Name(), name);
        for (const QString& element : RequiredSkinElements(name)) {
            EXPECT_TRUE(skin->HasElement(element))
                << name.toStdString() << " lacks " << element.toStdString();
            const QPixmap image = skin->ElementImage(element);
            ASSERT_FALSE(image.isNull()) << name.toStdString() << " " << element.toStdString();
            EXPECT_TRUE(HasVisiblePixels(image.toImage()))
                << name.toStdString() << " " << element.toStdString() << " draws nothing";
        }
    }
}

TEST(SkinTest, StyleSheetAddressesResolveInsideTheSkin) {
    for (const QString& name : Skin::BuiltInNames()) {
        const auto skin = Skin::Load(name);
        ASSERT_NE(skin, nullptr);
        const QString sheet = skin->StyleSheet();
        // No @SKIN@ marker may remain in the loaded sheet, and each url(...) must name an existing
        // file under the skin's Root().
        EXPECT_FALSE(sheet.contains("@SKIN@")) << name.toStdString();
        const QRegularExpression url("url\\(([^)]*)\\)");
        int count = 0;
        // count grows once per match, so more than four urls must be found; a sheet that lost its
        // urls fails here.
        for (auto match = url.globalMatch(sheet); match.hasNext(); ++count) {
            const QString path = match.next().captured(1);
            EXPECT_TRUE(path.startsWith(skin->Root() + "/")) << path.toStdString();
            EXPECT_TRUE(QFile::exists(path)) << name.toStdString() << ": " << path.toStdString();
        }
        EXPECT_GT(count, 4) << name.toStdString();
    }
}

// The tray menu carries the menu rules only, each of them whole.
TEST(SkinTest, MenuSheetHoldsEveryMenuRuleAndNothingElse) {
    for (const QString& name : {QString("ostrel2.skn"), QString("ostrel2ru.skn")}) {
        const auto skin = Skin::Load(name);
        ASSERT_NE(skin, nullptr);
        const QString menu = skin->MenuStyleSheet();
        // MenuStyleSheet holds one rule per line, and the number of rules must equal the number of
        // lines in the full sheet that start with QMenu.
        const QStringList rules = menu.split('\n', Qt::SkipEmptyParts);
        EXPECT_EQ(rules.size(), skin->StyleSheet().count(QRegularExpression(
                                    "^QMenu", QRegularExpression::MultilineOption)))
            << name.toStdString();
        for (const QString& rule : rules) {
            EXPECT_TRUE(rule.startsWith("QMenu")) << rule.toStdString();
            EXPECT_EQ(rule.count('{'), 1) << rule.toStdString();
            EXPECT_TRUE(rule.endsWith('}')) << rule.toStdString();
            // Each rule, without its final brace and trimmed, must appear in the full sheet, so
            // the rule text is copied from the sheet.
            EXPECT_TRUE(skin->StyleSheet().contains(rule.chopped(1).trimmed()))
                << rule.toStdString();
        }
    }
}

TEST(SkinTest, MenuRulesSkipCommentsAndMixedSelectors) {
    struct Case {
        const char* sheet;
        const char* menu;
    };
    // A rule goes to the menu sheet only when every selector starts with QMenu, so "QMenu, QLabel"
    // is dropped while "QMenu::item, QMenu::separator" is kept. Comments are removed from kept
    // rules, an unclosed comment ends the sheet, and an empty sheet yields an empty string.
    const Case cases[] = {
        {"QMenu { color: red; } QLabel { color: blue; }", "QMenu { color: red; }\n"},
        {"QMenu, QLabel { color: red; } QMenu::item, QMenu::separator { height: 2px; }",
         "QMenu::item, QMenu::separator { height: 2px; }\n"},
        // A brace inside a comment cuts nothing; comments over lines go too.
        {"/* } QMenu { */ QLabel { a: b; }\n/* one\n two */QMenu { c: d; /* } */ }",
         "QMenu { c: d; }\n"},
        {"QMenu { a: b; } /* never closed QMenu { c: d; }", "QMenu { a: b; }\n"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MenuStyleRules(c.sheet).toStdString(), c.menu) << c.sheet;
}

TEST(SkinTest, LanguageSkinsFollowTheSkinList) {
    // Language 1 selects the Russian main skin and 2 the English one; an unknown number such as 99
    // falls back to ostrel2ru.skn.
    EXPECT_EQ(MainSkinFile(SkinIndexForLanguage(1)), "ostrel2ru.skn");
    EXPECT_EQ(MainSkinFile(SkinIndexForLanguage(2)), "ostrel2.skn");
    EXPECT_EQ(MainSkinFile(SkinIndexForLanguage(99)), "ostrel2ru.skn");
    EXPECT_EQ(kMainSkins[0].description, "RU");
    EXPECT_EQ(kMainSkins[1].description, "EN");
    EXPECT_EQ(LoadMainSkin(1)->Name(), "ostrel2ru.skn");
    EXPECT_EQ(LoadMainSkin(2)->Name(), "ostrel2.skn");
    // Loading again gives the same skin, not a second registration.
    EXPECT_EQ(Skin::Load("ostrel2.skn"), Skin::Load("ostrel2.skn"));
}

// The words on the translate button are part of the artwork: a button dressed in the Russian
// skin and one in the English skin look different, and each differs from a plain button.
TEST(SkinTest, TranslateButtonWordsFollowTheSkinLanguage) {
    // Builds a window with a button named TransButton, which ApplySkin ties to the
    // translate_button element, and grabs its pixels; the window lives only for this call.
    auto render = [](const Skin* skin) {
        QWidget window;
        auto* button = new QPushButton(&window);
        button->setObjectName("TransButton");
        button->setGeometry(0, 0, 81, 25);
        ApplySkin(&window, skin);
        EXPECT_EQ(SkinElementOf(button), "translate_button");
        return button->grab().toImage();
    };
    const QImage russian = render(Skin::Load("ostrel2ru.skn").get());
    const QImage english = render(Skin::Load("ostrel2.skn").get());
    const QImage plain = render(nullptr);
    EXPECT_NE(russian, english);
    EXPECT_NE(russian, plain);
    EXPECT_NE(english, plain);
    // Reads the translate_button artwork file as text so the words drawn in it can be checked.
    auto words = [](const char* skin) {
        QFile file(Skin::Load(skin)->ElementFile("translate_button"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    EXPECT_TRUE(words("ostrel2ru.skn").contains(">Перевести</text>"));
    EXPECT_TRUE(words("ostrel2.skn").contains(">Translate</text>"));
    EXPECT_NE(Skin::Load("ostrel2ru.skn")->ElementImage("translate_button").toImage(),
              Skin::Load("ostrel2.skn")->ElementImage("translate_button").toImage());
}

TEST(SkinTest, ElementFilesAndStates) {
    const auto skin = Skin::Load("ostrel2ru.skn");
    ASSERT_NE(skin, nullptr);
    EXPECT_TRUE(
        skin->ElementFile("play_button", "hover").endsWith("/images/play_button_hover.svg"));
    // A state the element has no image for gives its base image.
    EXPECT_TRUE(skin->ElementFile("memo", "hover").endsWith("/images/memo.svg"));
    EXPECT_TRUE(skin->ElementFile("no_such_element").isEmpty());
    EXPECT_TRUE(skin->ElementImage("no_such_element").isNull());
    // A state's file does not count as an element of its own.
    EXPECT_FALSE(skin->HasElement("play_button_hover"));
    // A requested size is honoured, while a size as large as 100000x10 gives a null pixmap.
    EXPECT_EQ(skin->ElementImage("copy_button", QSize(62, 52)).size(), QSize(62, 52));
    EXPECT_TRUE(skin->ElementImage("copy_button", QSize(100000, 10)).isNull());
}

TEST(SkinTest, ApplyTiesDesignNamesToElementsAndKeepsExplicitOnes) {
    QWidget window;
    auto* play = new QPushButton(&window);
    play->setObjectName("PlayOriginal");
    auto* own = new QPushButton(&window);
    own->setObjectName("CopyResult");
    // A SetSkinElement call made before ApplySkin wins over the element the object name would
    // give, and an object with no name gets no element.
    SetSkinElement(own, "button");
    auto* unnamed = new QPushButton(&window);
    ApplySkin(&window, Skin::Load("ostrel2.skn").get());
    EXPECT_EQ(SkinElementOf(play), "play_button");
    EXPECT_EQ(SkinElementOf(own), "button");
    EXPECT_EQ(SkinElementOf(unnamed), "");
    // ApplySkin puts the skin's full sheet on the top window, and passing null clears it.
    EXPECT_EQ(window.styleSheet(), Skin::Load("ostrel2.skn")->StyleSheet());
    ApplySkin(&window, nullptr);
    EXPECT_TRUE(window.styleSheet().isEmpty());
}

struct BadSkinCase {
    const char* what;
    QByteArray bytes;
};

TEST(SkinTest, MissingOrCorruptSkinsFallBackWithOneLine) {
    const QByteArray good = BuiltBundle("ostrel2.skn");
    ASSERT_FALSE(good.isEmpty());
    QByteArray wrongVersion = good;
    // Byte 7 is the last byte of the header's version word, so writing 9 there changes the
    // version.
    wrongVersion[7] = 9;
    const BadSkinCase cases[] = {
        {"empty", QByteArray()},
        {"text", QByteArray("QWidget { color: red; }")},
        {"half", good.left(good.size() / 2)},
        {"header only", good.left(24)},
        {"wrong version", wrongVersion},
    };
    // Each bad input gives null and exactly one stderr line naming the skin.
    for (const BadSkinCase& c : cases) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(Skin::LoadData(c.bytes, "broken.skn"), nullptr) << c.what;
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("broken.skn"), std::string::npos) << c.what << ": " << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << c.what << ": " << err;
    }
    // Names that are not built-in skins, including a path that climbs out with .. and the empty
    // string, return null with a message containing plain.
    for (const char* name : {"nope.skn", "../ostrel2.skn", ""}) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(Skin::Load(name), nullptr) << name;
        EXPECT_NE(testing::internal::GetCapturedStderr().find("plain"), std::string::npos);
    }
    testing::internal::CaptureStderr();
    EXPECT_EQ(Skin::LoadFile("/nonexistent/ostrel2.skn"), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("ostrel2.skn"), std::string::npos);
}

TEST(SkinTest, LoadsASkinFileFromDisk) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile file(dir.filePath("custom.skn"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(BuiltBundle("PopUpskin.skn"));
    file.close();
    // The skin takes its name from the file, and its Root differs from that of the built-in skin
    // made from the same bytes.
    const auto skin = Skin::LoadFile(file.fileName());
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(skin->Name(), "custom.skn");
    EXPECT_NE(skin->Root(), Skin::Load("PopUpskin.skn")->Root());
    EXPECT_TRUE(skin->HasElement("label_marksel"));
}

// Damage inside the compressed images or the style sheet may leave a skin that loads, but
// never one that crashes when used.
TEST(SkinTest, DamagedBodiesNeverCrash) {
    const QByteArray good = BuiltBundle("PopUpskin.skn");
    ASSERT_FALSE(good.isEmpty());
    int loaded = 0;
    // Damage starts past the 24-byte header and moves in steps of 37 bytes through the body. Each
    // copy that still loads must survive being applied, having every element rendered at 20x20 and
    // being grabbed.
    for (qsizetype at = 24; at < good.size(); at += 37) {
        QByteArray bytes = good;
        bytes[at] = char(bytes[at] ^ 0x5A);
        testing::internal::CaptureStderr();
        const auto skin = Skin::LoadData(bytes, "damaged.skn");
        // The captured output is discarded, which keeps the test log quiet.
        testing::internal::GetCapturedStderr();
        if (skin) {
            ++loaded;
            QWidget window;
            ApplySkin(&window, skin.get());
            for (const QString& element : skin->Elements()) {
                skin->ElementImage(element, QSize(20, 20));
            }
            window.grab();
        }
    }
    SUCCEED() << loaded << " damaged copies loaded";
}

}  // namespace
}  // namespace ostrel
