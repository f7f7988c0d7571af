/*
 * Loads skin bundles and dresses widgets with them. ReadSkinArchive first checks a bundle's bytes;
 * they are then registered with QResource under a root unique to that load, and skin.qss and the
 * SVG images are read from there as resource files. The sheet's @SKIN@ marks become that root, and
 * the element list comes from the archive's entries. Load serves the compiled-in skins from a
 * process-wide cache, while LoadFile and LoadData build a new Skin on every call.
 */
#include "skin/Skin.h"

#include <QAbstractButton>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QPainter>
#include <QResource>
#include <QSvgRenderer>
#include <QWidget>

#include <atomic>
#include <cstdio>
#include <span>
#include <string>

#include "skin/SkinArchive.h"
#include "skin/SkinElements.h"
#include "skin/SkinList.h"

// The bundles compiled into the library (see src/skin/CMakeLists.txt). A resource in a static
// library is only linked in when something calls its initialiser.
static void InitOstrelSkinResources() {
    Q_INIT_RESOURCE(ostrel_skins);
}

namespace ostrel {

namespace {

constexpr char kBuiltInFolder[] = ":/ostrel/skins/";
constexpr qint64 kMaxSkinBytes = 32 * 1024 * 1024;

void Complain(const QString& name, const QString& why) {
    std::fprintf(stderr, "ostrel: skin \"%s\" not used (%s); showing plain windows\n",
                 name.toLocal8Bit().constData(), why.toLocal8Bit().constData());
}

// Plain loops rather than regular expressions here and below: a skin is loaded at every
// start, and the expression engine's compiler would be mapped and run for two patterns.
QString NextMapRoot(const QString& name) {
    // The counter keeps every root distinct, even for the same name loaded twice. Example: a first
    // load of "ostrel2ru.skn" maps to "/ostrel-skin/1-ostrel2ru.skn", and "my skin.skn" loaded
    // next maps to "/ostrel-skin/2-my_skin.skn".
    static std::atomic<int> counter{0};
    QString safe = name;
    for (QChar& c : safe) {
        const char16_t u = c.unicode();
        const bool kept = (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') ||
                          (u >= u'0' && u <= u'9') || u == u'_' || u == u'.' || u == u'-';
        if (!kept)
            c = u'_';
    }
    return QStringLiteral("/ostrel-skin/%1-%2").arg(++counter).arg(safe);
}

// An image named element_<state>.svg is a variant of that element, not an element of its own.
const QString kStates[] = {"hover", "down", "disabled"};

}  // namespace

QString MenuStyleRules(QString sheet) {
    // Comments go first, so that a brace inside one cuts no rule; an unclosed one stays.
    for (qsizetype open = sheet.indexOf(u"/*"); open >= 0; open = sheet.indexOf(u"/*", open)) {
        const qsizetype close = sheet.indexOf(u"*/", open + 2);
        if (close < 0)
            break;
        // After a removal the following text moves up to open, so the next search starts there
        // again.
        sheet.remove(open, close + 2 - open);
    }
    QString kept;
    // Each piece is one rule without its closing brace, and a piece with no '{' is dropped.
    // Example: "QMenu, QMenu::item { color: red } QWidget, QMenu { margin: 0 }" keeps only "QMenu,
    // QMenu::item { color: red }", because the second rule also names QWidget. An empty selector
    // from a stray comma drops its rule too.
    for (const QString& rule : sheet.split('}', Qt::SkipEmptyParts)) {
        const qsizetype open = rule.indexOf('{');
        if (open < 0) {
            continue;
        }
        bool menu = true;
        for (const QString& selector : rule.left(open).split(',')) {
            menu = menu && selector.trimmed().startsWith("QMenu");
        }
        if (menu) {
            kept += rule.trimmed() + " }\n";
        }
    }
    return kept;
}

Skin::Skin(QString name, QByteArray bytes, QString mapRoot)
    : name_(std::move(name)), bytes_(std::move(bytes)), mapRoot_(std::move(mapRoot)) {}

Skin::~Skin() {
    // This is set only after a successful registration, so a LoadData that fails after registering
    // still unregisters here once its last pointer goes.
    if (registered_) {
        QResource::unregisterResource(reinterpret_cast<const uchar*>(bytes_.constData()), mapRoot_);
    }
}

QStringList Skin::BuiltInNames() {
    return {"ostrel2ru.skn", "ostrel2.skn", "PopUpskin.skn"};
}

std::shared_ptr<const Skin> Skin::Load(const QString& fileName) {
    static QMutex mutex;
    // Never freed: the registered bundles are read in place by Qt until the process ends.
    static auto* cache = new QHash<QString, std::shared_ptr<const Skin>>();
    // The lock covers lookup, load and insert, so two threads asking for the same name load it
    // once.
    const QMutexLocker lock(&mutex);
    if (auto found = cache->find(fileName); found != cache->end()) {
        return *found;
    }
    InitOstrelSkinResources();
    std::shared_ptr<const Skin> skin;
    // Only the three listed names get past this test; the '/' check keeps any path out of
    // kBuiltInFolder.
    if (fileName.isEmpty() || fileName.contains('/') || !BuiltInNames().contains(fileName)) {
        Complain(fileName, "no such skin");
    } else {
        QFile file(kBuiltInFolder + fileName);
        if (!file.open(QIODevice::ReadOnly)) {
            Complain(fileName, "missing from the program");
        } else {
            skin = LoadData(file.readAll(), fileName);
        }
    }
    // Failures are not cached, so each later call tries again and writes its complaint again.
    if (skin) {
        cache->insert(fileName, skin);
    }
    return skin;
}

std::shared_ptr<const Skin> Skin::LoadFile(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Complain(name, "cannot open " + path + ": " + file.errorString());
        return nullptr;
    }
    // A sequential device such as a pipe has no size to check or to read by.
    if (file.isSequential()) {
        Complain(name, "not a regular file");
        return nullptr;
    }
    if (file.size() > kMaxSkinBytes) {
        Complain(name, "the file is too large");
        return nullptr;
    }
    // Read by the size found: asking for the largest size allowed would reserve that much
    // address space at every load.
    return LoadData(file.read(file.size()), name);
}

std::shared_ptr<const Skin> Skin::LoadData(const QByteArray& bytes, const QString& name) {
    if (bytes.size() > kMaxSkinBytes) {
        Complain(name, "the bundle is too large");
        return nullptr;
    }
    std::string why;
    const auto entries =
        ReadSkinArchive(std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                  static_cast<std::size_t>(bytes.size())),
                        &why);
    if (!entries) {
        Complain(name, QString::fromStdString(why));
        return nullptr;
    }
    bool hasStyle = false;
    for (const SkinArchiveEntry& entry : *entries) {
        hasStyle = hasStyle || entry.path == "skin.qss";
    }
    if (!hasStyle) {
        Complain(name, "the bundle has no skin.qss");
        return nullptr;
    }

    std::shared_ptr<Skin> skin(new Skin(name, bytes, NextMapRoot(name)));
    // Detach: the bundle is read in place, so its bytes must never move or be shared.
    skin->bytes_.detach();
    if (!QResource::registerResource(reinterpret_cast<const uchar*>(skin->bytes_.constData()),
                                     skin->mapRoot_)) {
        Complain(name, "the bundle was refused");
        return nullptr;
    }
    // From here on, each early return drops the only pointer, and the destructor unregisters the
    // bundle.
    skin->registered_ = true;

    QFile style(skin->Root() + "/skin.qss");
    if (!style.open(QIODevice::ReadOnly)) {
        Complain(name, "its style sheet cannot be read");
        return nullptr;
    }
    if (style.size() > kMaxSkinBytes) {
        Complain(name, "its style sheet is too large");
        return nullptr;
    }
    const QByteArray sheet = style.read(style.size());
    if (sheet.isEmpty()) {
        Complain(name, "its style sheet is empty or damaged");
        return nullptr;
    }
    // Example: with the root ":/ostrel-skin/1-ostrel2ru.skn", "url(@SKIN@/images/x.svg)" becomes
    // "url(:/ostrel-skin/1-ostrel2ru.skn/images/x.svg)".
    skin->styleSheet_ = QString::fromUtf8(sheet).replace("@SKIN@", skin->Root());
    skin->menuStyleSheet_ = MenuStyleRules(skin->styleSheet_);

    for (const SkinArchiveEntry& entry : *entries) {
        const QString path = QString::fromStdString(entry.path);
        if (!path.startsWith("images/") || !path.endsWith(".svg")) {
            continue;
        }
        // This drops "images/" (7 characters) and ".svg" (4): "images/play_button.svg" gives
        // "play_button", and a path in a subfolder keeps the folder, as in "sub/x".
        QString element = path.mid(7, path.size() - 7 - 4);
        bool stateImage = false;
        for (const QString& state : kStates) {
            stateImage = stateImage || element.endsWith("_" + state);
        }
        // State variants, "images/.svg" and repeats are left out, so each base image is listed
        // once; the sort keeps Elements() in a fixed order.
        if (!stateImage && !element.isEmpty() && !skin->elements_.contains(element)) {
            skin->elements_.append(element);
        }
    }
    skin->elements_.sort();
    return skin;
}

QString Skin::ElementFile(const QString& element, const QString& state) const {
    // A state variant's name is not an element, so asking for "play_button_hover" directly gives
    // an empty path.
    if (!HasElement(element)) {
        return {};
    }
    const QString base = Root() + "/images/" + element;
    // The state file is looked up in the registered bundle; when there is none, for example no
    // _hover file, the base image stands in.
    if (!state.isEmpty() && QFile::exists(base + "_" + state + ".svg")) {
        return base + "_" + state + ".svg";
    }
    return base + ".svg";
}

QPixmap Skin::ElementImage(const QString& element, QSize size, const QString& state) const {
    const QString file = ElementFile(element, state);
    if (file.isEmpty()) {
        return {};
    }
    QSvgRenderer renderer(file);
    if (!renderer.isValid()) {
        return {};
    }
    if (size.isEmpty()) {
        size = renderer.defaultSize();
    }
    // An image with no size of its own, or wider or taller than 4096, gives a null pixmap.
    if (size.isEmpty() || size.width() > 4096 || size.height() > 4096) {
        return {};
    }
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter);
    return pixmap;
}

std::shared_ptr<const Skin> LoadMainSkin(int language) {
    const std::string_view file = MainSkinFile(SkinIndexForLanguage(language));
    return Skin::Load(QString::fromLatin1(file.data(), static_cast<qsizetype>(file.size())));
}

void ApplySkin(QWidget* window, const Skin* skin) {
    if (window == nullptr) {
        return;
    }
    AssignSkinElements(window);
    // Caption objects are drawn by the skin; without one they show plain words instead, so the
    // window can still be closed.
    QList<QAbstractButton*> buttons = window->findChildren<QAbstractButton*>();
    for (QAbstractButton* button : buttons) {
        const QString plain = PlainCaptionText(SkinElementOf(button));
        if (!plain.isEmpty()) {
            // With a skin the caption is cleared so the skin's image shows; buttons with no plain
            // caption keep their text either way.
            button->setText(skin ? QString() : plain);
        }
    }
    window->setStyleSheet(skin ? skin->StyleSheet() : QString());
}

void ApplyMenuSkin(QWidget* menu, const Skin* skin) {
    if (menu != nullptr) {
        AssignSkinElements(menu);
        menu->setStyleSheet(skin ? skin->MenuStyleSheet() : QString());
    }
}

}  // namespace ostrel
