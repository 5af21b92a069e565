#include "platform/xlsx/Workbook.h"

#include "platform/xlsx/Paquete.h"
#include "platform/xlsx/XmlTree.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QtEndian>

#include <charconv>
#include <cmath>
#include <new>
#include <optional>

namespace vt::xlsx {

namespace {

const QString NsMain = QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main");
const QString NsRel = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");
const QString NsPkgRel = QStringLiteral("http://schemas.openxmlformats.org/package/2006/relationships");
const QString NsCt = QStringLiteral("http://schemas.openxmlformats.org/package/2006/content-types");
const QString NsXdr = QStringLiteral("http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing");
const QString NsA = QStringLiteral("http://schemas.openxmlformats.org/drawingml/2006/main");
const QString RelOfficeDoc = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument");
const QString RelStrictOfficeDoc = QStringLiteral("http://purl.oclc.org/ooxml/officeDocument/relationships/officeDocument");
const QString RelWorksheet = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet");
const QString RelSharedStrings = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings");
const QString RelStyles = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles");
const QString RelDrawing = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/drawing");
const QString RelImage = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/image");
const QString CtDrawing = QStringLiteral("application/vnd.openxmlformats-officedocument.drawing+xml");

// The order of a worksheet's children in the schema; a reader may refuse
// a sheet whose elements stand in another order.
const QStringList WorksheetOrder = {
    QStringLiteral("sheetPr"), QStringLiteral("dimension"), QStringLiteral("sheetViews"),
    QStringLiteral("sheetFormatPr"), QStringLiteral("cols"), QStringLiteral("sheetData"),
    QStringLiteral("sheetCalcPr"), QStringLiteral("sheetProtection"), QStringLiteral("protectedRanges"),
    QStringLiteral("scenarios"), QStringLiteral("autoFilter"), QStringLiteral("sortState"),
    QStringLiteral("dataConsolidate"), QStringLiteral("customSheetViews"), QStringLiteral("mergeCells"),
    QStringLiteral("phoneticPr"), QStringLiteral("conditionalFormatting"), QStringLiteral("dataValidations"),
    QStringLiteral("hyperlinks"), QStringLiteral("printOptions"), QStringLiteral("pageMargins"),
    QStringLiteral("pageSetup"), QStringLiteral("headerFooter"), QStringLiteral("rowBreaks"),
    QStringLiteral("colBreaks"), QStringLiteral("customProperties"), QStringLiteral("cellWatches"),
    QStringLiteral("ignoredErrors"), QStringLiteral("smartTags"), QStringLiteral("drawing"),
    QStringLiteral("legacyDrawing"), QStringLiteral("legacyDrawingHF"), QStringLiteral("drawingHF"),
    QStringLiteral("picture"), QStringLiteral("oleObjects"), QStringLiteral("controls"),
    QStringLiteral("webPublishItems"), QStringLiteral("tableParts"), QStringLiteral("extLst")};

const QStringList WorkbookOrder = {
    QStringLiteral("fileVersion"), QStringLiteral("fileSharing"), QStringLiteral("workbookPr"),
    QStringLiteral("workbookProtection"), QStringLiteral("bookViews"), QStringLiteral("sheets"),
    QStringLiteral("functionGroups"), QStringLiteral("externalReferences"), QStringLiteral("definedNames"),
    QStringLiteral("calcPr"), QStringLiteral("oleSize"), QStringLiteral("customWorkbookViews"),
    QStringLiteral("pivotCaches"), QStringLiteral("smartTagPr"), QStringLiteral("smartTagTypes"),
    QStringLiteral("webPublishing"), QStringLiteral("fileRecoveryPr"), QStringLiteral("webPublishObjects"),
    QStringLiteral("extLst")};

[[noreturn]] void refuse(const QString& text) { throw LayerError(err::Refused, errSource(), text); }

// Places a new child where `order` puts it among the children present.
XmlNode* insertOrdered(XmlNode& parent, std::unique_ptr<XmlNode> node, const QStringList& order)
{
    const qsizetype mine = order.indexOf(node->localName());
    for (size_t i = 0; i < parent.children.size(); ++i) {
        const XmlNode& c = *parent.children[i];
        if (c.kind != XmlNode::Kind::Element)
            continue;
        const qsizetype theirs = order.indexOf(c.localName());
        if (theirs > mine || (theirs < 0 && c.localName() == QLatin1String("extLst")))
            return parent.insert(int(i), std::move(node));
    }
    return parent.append(std::move(node));
}

// Part names are absolute inside the package without the leading "/".
QString resolveTarget(const QString& sourcePart, const QString& target)
{
    if (target.startsWith(u'/'))
        return QDir::cleanPath(target.mid(1));
    const qsizetype slash = sourcePart.lastIndexOf(u'/');
    const QString base = slash < 0 ? QString() : sourcePart.left(slash + 1);
    QString p = QDir::cleanPath(base + target);
    while (p.startsWith(QLatin1String("../")))
        p = p.mid(3);
    return p;
}

QString relsPartOf(const QString& part)
{
    const qsizetype slash = part.lastIndexOf(u'/');
    return part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
}

// The relative target from one part to another in the same package.
QString relativeTarget(const QString& fromPart, const QString& toPart)
{
    const qsizetype slash = fromPart.lastIndexOf(u'/');
    const QDir base(u'/' + fromPart.left(slash < 0 ? 0 : slash));
    return base.relativeFilePath(u'/' + toPart);
}

// The prefix (with ":") that `node` or its ancestors bind to `uri`, from
// the declarations on the root only (where every writer puts them).
std::optional<QString> boundPrefix(const XmlNode& root, const QString& uri)
{
    for (const auto& a : root.attributes) {
        const QString q = a.qualifiedName().toString();
        if (a.value() != uri)
            continue;
        if (q == QLatin1String("xmlns"))
            return QString();
        if (q.startsWith(QLatin1String("xmlns:")))
            return q.mid(6) + u':';
    }
    return std::nullopt;
}

QString formatDouble(double v)
{
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return QString::fromLatin1(buf, r.ptr - buf);
}

// Text a cell may hold in XML: characters XML forbids are written in the
// spreadsheet's own escape "_xHHHH_", and a literal "_x" that looks like
// one is escaped itself.
QString escapeCellText(const QString& s)
{
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        // What XML cannot hold at all (a half of a surrogate pair, U+FFFE,
        // U+FFFF) would make the part ill-formed: the replacement character
        // stands in for it.
        if (QChar::isHighSurrogate(c) && i + 1 < s.size() && QChar::isLowSurrogate(s[i + 1].unicode())) {
            out += s[i];
            out += s[++i];
            continue;
        }
        if (QChar::isSurrogate(c) || c == 0xFFFE || c == 0xFFFF) {
            out += QChar(QChar::ReplacementCharacter);
            continue;
        }
        const bool forbidden = c < 0x20 && c != 0x09 && c != 0x0A && c != 0x0D;
        const bool looksEscaped = c == u'_' && i + 6 < s.size() && s[i + 1] == u'x' && s[i + 6] == u'_';
        if (forbidden || looksEscaped)
            out += QStringLiteral("_x%1_").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper().replace(QStringLiteral("_X"), QStringLiteral("_x"));
        else
            out += s[i];
    }
    return out;
}

QString unescapeCellText(const QString& s)
{
    if (!s.contains(QLatin1String("_x")))
        return s;
    QString out;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == u'_' && i + 6 < s.size() && s[i + 1] == u'x' && s[i + 6] == u'_') {
            bool ok = false;
            const uint code = s.mid(i + 2, 4).toUInt(&ok, 16);
            if (ok) {
                out += QChar(char16_t(code));
                i += 6;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

// The text of a shared or inline string item: its runs, without the
// phonetic guides.
QString stringItemText(const XmlNode& si)
{
    QString out;
    for (const XmlNode* c : si.childElements()) {
        if (c->localName() == QLatin1String("t"))
            out += c->innerText();
        else if (c->localName() == QLatin1String("r"))
            if (const XmlNode* t = c->child(QStringLiteral("t")))
                out += t->innerText();
    }
    return unescapeCellText(out);
}

struct Relationship {
    QString id, type, target;   // target resolved to a part name
    bool external = false;
};

struct Relationships {
    QString part;               // the .rels part
    XmlDocument doc;
    std::vector<Relationship> list;
    bool dirty = false;
};

struct Sheet {
    QString name;
    QString part;               // empty for a chart sheet or a missing target
    bool worksheet = true;
    bool loaded = false;
    bool dirty = false;
    XmlDocument doc;
    XmlNode* sheetData = nullptr;
    std::map<int, XmlNode*> rows;
    std::map<std::pair<int, int>, XmlNode*> cells;
};

} // namespace

struct Workbook::Impl {
    Paquete pkg;
    QString path;
    QString workbookPart;
    XmlDocument workbook;
    bool workbookDirty = false;
    Relationships workbookRels;
    XmlDocument contentTypes;
    bool contentTypesDirty = false;
    std::vector<Sheet> sheets;
    std::vector<DefinedName> names;
    std::vector<QString> sharedStrings;
    std::map<QString, Relationships> rels;   // by source part, loaded on use

    QString shownPath() const { return path.isEmpty() ? QStringLiteral("(new workbook)") : QDir::toNativeSeparators(path); }

    XmlDocument parse(const QString& part) const
    {
        // A part the memory cannot hold as a tree is the layer's refusal.
        try {
            return parseXml(pkg.data(part), part + QStringLiteral(" of ") + shownPath());
        } catch (const std::bad_alloc&) {
            refuse(QStringLiteral("The part %1 of %2 is too large to be read.").arg(part, shownPath()));
        }
    }

    Relationships loadRels(const QString& sourcePart)
    {
        Relationships r;
        r.part = relsPartOf(sourcePart);
        if (!pkg.has(r.part)) {
            r.doc.root = XmlNode::element(QStringLiteral("Relationships"));
            r.doc.root->setAttribute(QStringLiteral("xmlns"), NsPkgRel);
            return r;
        }
        r.doc = parse(r.part);
        for (const XmlNode* n : r.doc.root->childElements(QStringLiteral("Relationship"))) {
            Relationship rel;
            rel.id = n->attribute(QStringLiteral("Id"));
            rel.type = n->attribute(QStringLiteral("Type"));
            rel.external = n->attribute(QStringLiteral("TargetMode")) == QLatin1String("External");
            const QString t = n->attribute(QStringLiteral("Target"));
            rel.target = rel.external ? t : resolveTarget(sourcePart, t);
            r.list.push_back(rel);
        }
        return r;
    }

    Relationships& relsOf(const QString& sourcePart)
    {
        auto it = rels.find(sourcePart);
        if (it == rels.end())
            it = rels.emplace(sourcePart, loadRels(sourcePart)).first;
        return it->second;
    }

    QString addRel(const QString& sourcePart, const QString& type, const QString& targetPart)
    {
        Relationships& r = relsOf(sourcePart);
        int n = 1;
        auto taken = [&](const QString& id) {
            for (const auto& rel : r.list)
                if (rel.id == id)
                    return true;
            return false;
        };
        while (taken(QStringLiteral("rId%1").arg(n)))
            ++n;
        const QString id = QStringLiteral("rId%1").arg(n);
        auto node = XmlNode::element(r.doc.root->prefix() + QStringLiteral("Relationship"));
        node->setAttribute(QStringLiteral("Id"), id);
        node->setAttribute(QStringLiteral("Type"), type);
        node->setAttribute(QStringLiteral("Target"), relativeTarget(sourcePart, targetPart));
        r.doc.root->append(std::move(node));
        r.list.push_back({id, type, targetPart, false});
        r.dirty = true;
        return id;
    }

    QString freePartName(const QString& stem, const QString& ext) const
    {
        for (int n = 1;; ++n) {
            const QString name = stem + QString::number(n) + ext;  // Qt form: the file format's invariant number
            if (!pkg.has(name))
                return name;
        }
    }

    void addDefaultContentType(const QString& ext, const QString& type)
    {
        XmlNode& root = *contentTypes.root;
        for (const XmlNode* n : root.childElements(QStringLiteral("Default")))
            if (n->attribute(QStringLiteral("Extension")).compare(ext, Qt::CaseInsensitive) == 0)
                return;
        auto node = XmlNode::element(root.prefix() + QStringLiteral("Default"));
        node->setAttribute(QStringLiteral("Extension"), ext);
        node->setAttribute(QStringLiteral("ContentType"), type);
        // Defaults come before overrides in the schema.
        const int firstOverride = root.indexOf(QStringLiteral("Override"));
        root.insert(firstOverride, std::move(node));
        contentTypesDirty = true;
    }

    void addOverrideContentType(const QString& part, const QString& type)
    {
        auto node = XmlNode::element(contentTypes.root->prefix() + QStringLiteral("Override"));
        node->setAttribute(QStringLiteral("PartName"), u'/' + part);
        node->setAttribute(QStringLiteral("ContentType"), type);
        contentTypes.root->append(std::move(node));
        contentTypesDirty = true;
    }

    void load();
    Sheet& sheet(int index);
    const Sheet& sheet(int index) const { return const_cast<Impl*>(this)->sheet(index); }
    void indexSheet(Sheet& s);
    XmlNode* cellNode(int index, int row, int col);
    void markCellsWritten();
    void growDimension(Sheet& s, int row, int col);
};

void Workbook::Impl::load()
{
    const QString shown = shownPath();
    if (!pkg.has(QStringLiteral("[Content_Types].xml")) || !pkg.has(QStringLiteral("_rels/.rels")))
        refuse(QStringLiteral("%1 is not an Excel workbook (.xlsx): it has no package content list.").arg(shown));
    contentTypes = parse(QStringLiteral("[Content_Types].xml"));
    const XmlDocument root = parse(QStringLiteral("_rels/.rels"));
    for (const XmlNode* n : root.root->childElements(QStringLiteral("Relationship"))) {
        const QString type = n->attribute(QStringLiteral("Type"));
        if (type == RelOfficeDoc || type == RelStrictOfficeDoc)
            workbookPart = resolveTarget(QString(), n->attribute(QStringLiteral("Target")));
    }
    if (workbookPart.isEmpty())
        refuse(QStringLiteral("%1 is not an Excel workbook (.xlsx): it names no workbook part.").arg(shown));
    if (!pkg.has(workbookPart))
        refuse(QStringLiteral("%1 is damaged: the part %2 is missing.").arg(shown, workbookPart));
    workbook = parse(workbookPart);
    if (workbook.root->localName() != QLatin1String("workbook"))
        refuse(QStringLiteral("%1 is not an Excel workbook (.xlsx).").arg(shown));
    workbookRels = loadRels(workbookPart);

    const XmlNode* sheetsNode = workbook.root->child(QStringLiteral("sheets"));
    if (!sheetsNode)
        refuse(QStringLiteral("%1 is damaged: its workbook part lists no sheets.").arg(shown));
    const QString rPrefix = boundPrefix(*workbook.root, NsRel).value_or(QStringLiteral("r:"));
    for (const XmlNode* n : sheetsNode->childElements(QStringLiteral("sheet"))) {
        Sheet s;
        s.name = n->attribute(QStringLiteral("name"));
        const QString id = n->attribute(rPrefix + QStringLiteral("id"));
        for (const auto& rel : workbookRels.list) {
            if (rel.id != id)
                continue;
            s.worksheet = rel.type == RelWorksheet || rel.type.endsWith(QLatin1String("/relationships/worksheet"));
            s.part = rel.target;
        }
        if (s.part.isEmpty() || !pkg.has(s.part))
            refuse(QStringLiteral("%1 is damaged: the part of its sheet \"%2\" is missing.").arg(shown, s.name));
        sheets.push_back(std::move(s));
    }
    if (sheets.empty())
        refuse(QStringLiteral("%1 is damaged: its workbook part lists no sheets.").arg(shown));

    if (const XmlNode* dn = workbook.root->child(QStringLiteral("definedNames"))) {
        for (const XmlNode* n : dn->childElements(QStringLiteral("definedName"))) {
            DefinedName name;
            name.name = n->attribute(QStringLiteral("name"));
            bool ok = false;
            const int local = n->attribute(QStringLiteral("localSheetId")).toInt(&ok);
            name.localSheet = ok ? local : -1;
            const QString hidden = n->attribute(QStringLiteral("hidden"));
            name.hidden = hidden == QLatin1String("1") || hidden == QLatin1String("true");
            name.formula = n->innerText();
            if (name.formula.startsWith(u'='))
                name.formula.remove(0, 1);
            names.push_back(name);
        }
    }

    for (const auto& rel : workbookRels.list) {
        if (rel.type != RelSharedStrings && !rel.type.endsWith(QLatin1String("/relationships/sharedStrings")))
            continue;
        if (!pkg.has(rel.target))
            refuse(QStringLiteral("%1 is damaged: the part %2 is missing.").arg(shown, rel.target));
        const XmlDocument sst = parse(rel.target);
        for (const XmlNode* si : sst.root->childElements(QStringLiteral("si")))
            sharedStrings.push_back(stringItemText(*si));
    }
}

void Workbook::Impl::indexSheet(Sheet& s)
{
    s.sheetData = s.doc.root->child(QStringLiteral("sheetData"));
    if (!s.sheetData) {
        auto node = XmlNode::element(s.doc.root->prefix() + QStringLiteral("sheetData"));
        s.sheetData = insertOrdered(*s.doc.root, std::move(node), WorksheetOrder);
    }
    int lastRow = 0;
    for (XmlNode* row : s.sheetData->childElements(QStringLiteral("row"))) {
        bool ok = false;
        int r = row->attribute(QStringLiteral("r")).toInt(&ok);
        // Row and cell numbers are optional in the file: an unnumbered one
        // follows the one before it.
        if (!ok || r <= lastRow)
            r = lastRow + 1;
        lastRow = r;
        s.rows[r] = row;
        int lastCol = 0;
        for (XmlNode* c : row->childElements(QStringLiteral("c"))) {
            auto ref = parseCellRef(c->attribute(QStringLiteral("r")));
            const int col = ref && ref->first == r && ref->second > lastCol ? ref->second : lastCol + 1;
            lastCol = col;
            s.cells[{r, col}] = c;
        }
    }
}

Sheet& Workbook::Impl::sheet(int index)
{
    if (index < 0 || size_t(index) >= sheets.size())
        refuse(QStringLiteral("%1 has no sheet number %2.").arg(shownPath()).arg(index + 1));
    Sheet& s = sheets[size_t(index)];
    if (!s.worksheet)
        refuse(QStringLiteral("The sheet \"%1\" of %2 is a chart sheet; it has no cells.").arg(s.name, shownPath()));
    if (!s.loaded) {
        s.doc = parse(s.part);
        indexSheet(s);
        s.loaded = true;
    }
    return s;
}

void Workbook::Impl::growDimension(Sheet& s, int row, int col)
{
    XmlNode* dim = s.doc.root->child(QStringLiteral("dimension"));
    if (!dim)
        return;
    const QString ref = dim->attribute(QStringLiteral("ref"));
    const qsizetype colon = ref.indexOf(u':');
    auto a = parseCellRef(colon < 0 ? QStringView(ref) : QStringView(ref).left(colon));
    auto b = colon < 0 ? a : parseCellRef(QStringView(ref).mid(colon + 1));
    if (!a || !b) {
        dim->setAttribute(QStringLiteral("ref"), cellName(row, col));
        return;
    }
    // A sheet with nothing in it says "A1": the first written cell replaces it.
    const bool empty = s.cells.size() <= 1 && ref == QLatin1String("A1");
    const int r1 = empty ? row : std::min(a->first, row), c1 = empty ? col : std::min(a->second, col);
    const int r2 = empty ? row : std::max(b->first, row), c2 = empty ? col : std::max(b->second, col);
    const QString text = (r1 == r2 && c1 == c2) ? cellName(r1, c1) : cellName(r1, c1) + u':' + cellName(r2, c2);
    dim->setAttribute(QStringLiteral("ref"), text);
}

XmlNode* Workbook::Impl::cellNode(int index, int row, int col)
{
    Sheet& s = sheet(index);
    if (row < 1 || row > 1048576 || col < 1 || col > 16384)
        refuse(QStringLiteral("The cell (%1, %2) is outside a worksheet.").arg(row).arg(col));
    auto found = s.cells.find({row, col});
    if (found != s.cells.end())
        return found->second;
    XmlNode* rowNode;
    auto r = s.rows.find(row);
    if (r != s.rows.end()) {
        rowNode = r->second;
        // The span is only a hint to readers; a wrong one misleads them.
        rowNode->removeAttribute(QStringLiteral("spans"));
    } else {
        auto node = XmlNode::element(s.sheetData->prefix() + QStringLiteral("row"));
        node->setAttribute(QStringLiteral("r"), QString::number(row));  // Qt form: the file format's invariant number
        auto after = s.rows.upper_bound(row);
        int at = -1;
        if (after != s.rows.end())
            for (size_t i = 0; i < s.sheetData->children.size(); ++i)
                if (s.sheetData->children[i].get() == after->second)
                    at = int(i);
        rowNode = s.sheetData->insert(at, std::move(node));
        s.rows[row] = rowNode;
    }
    auto c = XmlNode::element(rowNode->prefix() + QStringLiteral("c"));
    c->setAttribute(QStringLiteral("r"), cellName(row, col));
    // Cells stand in column order within their row.
    int at = -1;
    auto next = s.cells.upper_bound({row, col});
    if (next != s.cells.end() && next->first.first == row)
        for (size_t i = 0; i < rowNode->children.size(); ++i)
            if (rowNode->children[i].get() == next->second)
                at = int(i);
    XmlNode* cell = rowNode->insert(at, std::move(c));
    // A row style applies to the new cell as the spreadsheet program applies it.
    if (rowNode->attribute(QStringLiteral("customFormat")) == QLatin1String("1") &&
        rowNode->hasAttribute(QStringLiteral("s")))
        cell->setAttribute(QStringLiteral("s"), rowNode->attribute(QStringLiteral("s")));
    s.cells[{row, col}] = cell;
    growDimension(s, row, col);
    return cell;
}

void Workbook::Impl::markCellsWritten()
{
    // Formulas that read the written cells hold stale results: the next
    // program to open the workbook recomputes them.
    XmlNode* calc = workbook.root->child(QStringLiteral("calcPr"));
    if (!calc) {
        calc = insertOrdered(*workbook.root, XmlNode::element(workbook.root->prefix() + QStringLiteral("calcPr")),
                             WorkbookOrder);
    }
    if (calc->attribute(QStringLiteral("fullCalcOnLoad")) != QLatin1String("1")) {
        calc->setAttribute(QStringLiteral("fullCalcOnLoad"), QStringLiteral("1"));
        workbookDirty = true;
    }
}

Workbook::Workbook() : d(std::make_unique<Impl>()) {}
Workbook::~Workbook() = default;
Workbook::Workbook(Workbook&&) noexcept = default;
Workbook& Workbook::operator=(Workbook&&) noexcept = default;

Workbook Workbook::open(const QString& path)
{
    Workbook w;
    w.d->pkg = Paquete::read(path);
    w.d->path = path;
    w.d->load();
    return w;
}

Workbook Workbook::create(const QStringList& sheetNames)
{
    if (sheetNames.isEmpty())
        refuse(QStringLiteral("A workbook needs at least one sheet."));
    Workbook w;
    Paquete& p = w.d->pkg;
    QByteArray ct =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
        "<Override PartName=\"/xl/styles.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>";
    QByteArray wbRels =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rIdStyles\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" Target=\"styles.xml\"/>";
    QByteArray wb =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>";
    for (int i = 0; i < sheetNames.size(); ++i) {
        const QString part = QStringLiteral("xl/worksheets/sheet%1.xml").arg(i + 1);
        ct += "<Override PartName=\"/" + part.toUtf8() +
              "\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
        wbRels += QStringLiteral("<Relationship Id=\"rId%1\" Type=\"%2\" Target=\"worksheets/sheet%1.xml\"/>")
                      .arg(i + 1)
                      .arg(RelWorksheet)
                      .toUtf8();
        wb += QStringLiteral("<sheet name=\"%1\" sheetId=\"%2\" r:id=\"rId%2\"/>")
                  .arg(sheetNames[i].toHtmlEscaped())
                  .arg(i + 1)
                  .toUtf8();
        p.put(part, "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                    "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                    "<dimension ref=\"A1\"/><sheetData/>"
                    "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" footer=\"0.3\"/>"
                    "</worksheet>");
    }
    ct += "</Types>";
    wbRels += "</Relationships>";
    wb += "</sheets></workbook>";
    p.put(QStringLiteral("[Content_Types].xml"), ct);
    p.put(QStringLiteral("_rels/.rels"),
          "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
          "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
          "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
          "Target=\"xl/workbook.xml\"/></Relationships>");
    p.put(QStringLiteral("xl/workbook.xml"), wb);
    p.put(QStringLiteral("xl/_rels/workbook.xml.rels"), wbRels);
    p.put(QStringLiteral("xl/styles.xml"),
          "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
          "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
          "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
          "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill patternType=\"gray125\"/></fill></fills>"
          "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
          "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
          "<cellXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/></cellXfs>"
          "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
          "</styleSheet>");
    w.d->load();
    return w;
}

QString Workbook::path() const { return d->path; }

QStringList Workbook::sheetNames() const
{
    QStringList out;
    for (const auto& s : d->sheets)
        out << s.name;
    return out;
}

int Workbook::sheetIndex(const QString& name) const
{
    for (size_t i = 0; i < d->sheets.size(); ++i)
        if (d->sheets[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

const std::vector<DefinedName>& Workbook::names() const { return d->names; }

void Workbook::addName(const DefinedName& name)
{
    XmlNode& root = *d->workbook.root;
    XmlNode* dn = root.child(QStringLiteral("definedNames"));
    if (!dn)
        dn = insertOrdered(root, XmlNode::element(root.prefix() + QStringLiteral("definedNames")), WorkbookOrder);
    auto node = XmlNode::element(dn->prefix() + QStringLiteral("definedName"));
    node->setAttribute(QStringLiteral("name"), name.name);
    if (name.localSheet >= 0)
        node->setAttribute(QStringLiteral("localSheetId"), QString::number(name.localSheet));  // Qt form: the file format's invariant number
    if (name.hidden)
        node->setAttribute(QStringLiteral("hidden"), QStringLiteral("1"));
    auto text = std::make_unique<XmlNode>();
    text->kind = XmlNode::Kind::Text;
    text->text = name.formula;
    node->append(std::move(text));
    dn->append(std::move(node));
    d->workbookDirty = true;
    d->names.push_back(name);
}

CellValue Workbook::cell(const QString& sheet, int row, int col) const
{
    const int i = sheetIndex(sheet);
    if (i < 0)
        refuse(QStringLiteral("%1 has no sheet \"%2\".").arg(d->shownPath(), sheet));
    return cell(i, row, col);
}

CellValue Workbook::cell(int index, int row, int col) const
{
    const Sheet& s = d->sheet(index);
    auto it = s.cells.find({row, col});
    CellValue v;
    if (it == s.cells.end())
        return v;
    const XmlNode& c = *it->second;
    const QString t = c.attribute(QStringLiteral("t"));
    const XmlNode* vNode = c.child(QStringLiteral("v"));
    const QString raw = vNode ? vNode->innerText() : QString();
    if (t == QLatin1String("inlineStr")) {
        if (const XmlNode* is = c.child(QStringLiteral("is"))) {
            v.kind = CellValue::Kind::Text;
            v.text = stringItemText(*is);
        }
        return v;
    }
    if (!vNode)
        return v;
    if (t == QLatin1String("s")) {
        bool ok = false;
        const qsizetype i = raw.trimmed().toLongLong(&ok);  // Qt form: the file format's invariant number
        if (ok && i >= 0 && size_t(i) < d->sharedStrings.size()) {
            v.kind = CellValue::Kind::Text;
            v.text = d->sharedStrings[size_t(i)];
        }
    } else if (t == QLatin1String("str") || t == QLatin1String("d")) {
        v.kind = CellValue::Kind::Text;
        v.text = unescapeCellText(raw);
    } else if (t == QLatin1String("b")) {
        v.kind = CellValue::Kind::Boolean;
        v.number = raw.trimmed() == QLatin1String("1") || raw.trimmed() == QLatin1String("true") ? 1 : 0;  // Qt form: the file format's invariant number
    } else if (t == QLatin1String("e")) {
        v.kind = CellValue::Kind::Error;
        v.text = raw;
    } else {
        bool ok = false;
        const double x = raw.trimmed().toDouble(&ok);  // Qt form: the file format's invariant number
        if (ok) {
            v.kind = CellValue::Kind::Number;
            v.number = x;
        }
    }
    return v;
}

namespace {

void clearCell(XmlNode& c)
{
    std::erase_if(c.children, [](const std::unique_ptr<XmlNode>& n) {
        if (n->kind != XmlNode::Kind::Element)
            return true;
        const QString l = n->localName();
        return l == QLatin1String("f") || l == QLatin1String("v") || l == QLatin1String("is");
    });
    c.removeAttribute(QStringLiteral("t"));
    c.removeAttribute(QStringLiteral("cm"));
    c.removeAttribute(QStringLiteral("vm"));
}

// The value element goes before any extension list the cell has.
void putValue(XmlNode& c, std::unique_ptr<XmlNode> node)
{
    c.insert(c.indexOf(QStringLiteral("extLst")), std::move(node));
}

std::unique_ptr<XmlNode> textElement(const QString& name, const QString& value)
{
    auto e = XmlNode::element(name);
    auto t = std::make_unique<XmlNode>();
    t->kind = XmlNode::Kind::Text;
    t->text = value;
    e->append(std::move(t));
    return e;
}

} // namespace

void Workbook::setNumber(int sheet, int row, int col, double value)
{
    XmlNode* c = d->cellNode(sheet, row, col);
    clearCell(*c);
    if (!std::isfinite(value)) {
        // A cell cannot hold an infinity or a NaN; the spreadsheet's own
        // result for them is the error #NUM!.
        c->setAttribute(QStringLiteral("t"), QStringLiteral("e"));
        putValue(*c, textElement(c->prefix() + QStringLiteral("v"), QStringLiteral("#NUM!")));
    } else {
        putValue(*c, textElement(c->prefix() + QStringLiteral("v"), formatDouble(value)));
    }
    d->sheets[size_t(sheet)].dirty = true;
    d->markCellsWritten();
}

void Workbook::setInteger(int sheet, int row, int col, qint32 value)
{
    XmlNode* c = d->cellNode(sheet, row, col);
    clearCell(*c);
    putValue(*c, textElement(c->prefix() + QStringLiteral("v"), QString::number(value)));  // Qt form: the file format's invariant number
    d->sheets[size_t(sheet)].dirty = true;
    d->markCellsWritten();
}

void Workbook::setText(int sheet, int row, int col, const QString& text)
{
    // Beyond its limit a spreadsheet program refuses the workbook; a pair
    // of surrogates is not split.
    QString value = text;
    if (value.size() > MaxCellText)
        value.truncate(QChar::isHighSurrogate(value[MaxCellText - 1].unicode()) ? MaxCellText - 1 : MaxCellText);
    XmlNode* c = d->cellNode(sheet, row, col);
    clearCell(*c);
    c->setAttribute(QStringLiteral("t"), QStringLiteral("inlineStr"));
    auto is = XmlNode::element(c->prefix() + QStringLiteral("is"));
    auto t = textElement(c->prefix() + QStringLiteral("t"), escapeCellText(value));
    if (value != value.trimmed() || value.contains(u'\n'))  // Qt form: XML whitespace of the file format
        t->setAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
    is->append(std::move(t));
    putValue(*c, std::move(is));
    d->sheets[size_t(sheet)].dirty = true;
    d->markCellsWritten();
}

namespace {

int childInt(const XmlNode* parent, const QString& local)
{
    const XmlNode* n = parent ? parent->child(local) : nullptr;
    return n ? n->innerText().trimmed().toInt() : 0;  // Qt form: XML whitespace of the file format
}

std::unique_ptr<XmlNode> marker(const QString& px, const QString& name, int col, int row)
{
    auto m = XmlNode::element(px + name);
    m->append(textElement(px + QStringLiteral("col"), QString::number(col)));  // Qt form: the file format's invariant number
    m->append(textElement(px + QStringLiteral("colOff"), QStringLiteral("0")));
    m->append(textElement(px + QStringLiteral("row"), QString::number(row)));  // Qt form: the file format's invariant number
    m->append(textElement(px + QStringLiteral("rowOff"), QStringLiteral("0")));
    return m;
}

int maxShapeId(const XmlNode& n)
{
    int best = 0;
    if (n.kind == XmlNode::Kind::Element && n.localName() == QLatin1String("cNvPr"))
        best = n.attribute(QStringLiteral("id")).toInt();
    for (const auto& c : n.children)
        best = std::max(best, maxShapeId(*c));
    return best;
}

} // namespace

void Workbook::addPicture(const Area& area, const QByteArray& png, const QString& title)
{
    if (!png.startsWith("\x89PNG\r\n\x1a\n"))
        refuse(QStringLiteral("The picture for %1!%2 is not a PNG image.")
                   .arg(area.sheet, cellName(area.row1, area.col1)));
    const int index = sheetIndex(area.sheet);
    if (index < 0)
        refuse(QStringLiteral("%1 has no sheet \"%2\".").arg(d->shownPath(), area.sheet));
    Sheet& s = d->sheet(index);
    const QString rPrefix = boundPrefix(*s.doc.root, NsRel).value_or(QString());

    // The sheet's drawing part, made when the sheet has none.
    QString drawingPart;
    if (XmlNode* dr = s.doc.root->child(QStringLiteral("drawing"))) {
        QString id;
        for (const auto& a : dr->attributes)
            if (a.qualifiedName().endsWith(QLatin1String(":id")))
                id = a.value().toString();
        for (const auto& rel : d->relsOf(s.part).list)
            if (rel.id == id)
                drawingPart = rel.target;
        if (drawingPart.isEmpty() || !d->pkg.has(drawingPart))
            refuse(QStringLiteral("%1 is damaged: the drawing of the sheet \"%2\" is missing.")
                       .arg(d->shownPath(), s.name));
    } else {
        drawingPart = d->freePartName(QStringLiteral("xl/drawings/drawing"), QStringLiteral(".xml"));
        d->pkg.put(drawingPart, "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                                "<xdr:wsDr xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\" "
                                "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"/>");
        d->addOverrideContentType(drawingPart, CtDrawing);
        const QString id = d->addRel(s.part, RelDrawing, drawingPart);
        auto node = XmlNode::element(s.doc.root->prefix() + QStringLiteral("drawing"));
        if (rPrefix.isEmpty()) {
            node->setAttribute(QStringLiteral("xmlns:r"), NsRel);
            node->setAttribute(QStringLiteral("r:id"), id);
        } else {
            node->setAttribute(rPrefix + QStringLiteral("id"), id);
        }
        insertOrdered(*s.doc.root, std::move(node), WorksheetOrder);
        s.dirty = true;
    }

    const QString media = d->freePartName(QStringLiteral("xl/media/image"), QStringLiteral(".png"));
    d->pkg.put(media, png);
    d->addDefaultContentType(QStringLiteral("png"), QStringLiteral("image/png"));
    const QString imageId = d->addRel(drawingPart, RelImage, media);

    XmlDocument drawing = d->parse(drawingPart);
    const QString px = drawing.root->prefix();
    const int shapeId = maxShapeId(*drawing.root) + 1;

    auto anchor = XmlNode::element(px + QStringLiteral("twoCellAnchor"));
    anchor->setAttribute(QStringLiteral("editAs"), QStringLiteral("twoCell"));
    // Declared here so the anchor reads the same whatever prefixes the
    // drawing's own writer bound.
    anchor->setAttribute(QStringLiteral("xmlns:a"), NsA);
    anchor->setAttribute(QStringLiteral("xmlns:r"), NsRel);
    anchor->append(marker(px, QStringLiteral("from"), area.col1 - 1, area.row1 - 1));
    anchor->append(marker(px, QStringLiteral("to"), area.col2, area.row2));
    auto pic = XmlNode::element(px + QStringLiteral("pic"));
    {
        auto nv = XmlNode::element(px + QStringLiteral("nvPicPr"));
        auto cNvPr = XmlNode::element(px + QStringLiteral("cNvPr"));
        cNvPr->setAttribute(QStringLiteral("id"), QString::number(shapeId));  // Qt form: the file format's invariant number
        cNvPr->setAttribute(QStringLiteral("name"), QStringLiteral("Picture %1").arg(shapeId));
        if (!title.isEmpty())
            cNvPr->setAttribute(QStringLiteral("descr"), title);
        nv->append(std::move(cNvPr));
        nv->append(XmlNode::element(px + QStringLiteral("cNvPicPr")));
        pic->append(std::move(nv));
        auto fill = XmlNode::element(px + QStringLiteral("blipFill"));
        auto blip = XmlNode::element(QStringLiteral("a:blip"));
        blip->setAttribute(QStringLiteral("r:embed"), imageId);
        fill->append(std::move(blip));
        auto stretch = XmlNode::element(QStringLiteral("a:stretch"));
        stretch->append(XmlNode::element(QStringLiteral("a:fillRect")));
        fill->append(std::move(stretch));
        pic->append(std::move(fill));
        auto sp = XmlNode::element(px + QStringLiteral("spPr"));
        auto geom = XmlNode::element(QStringLiteral("a:prstGeom"));
        geom->setAttribute(QStringLiteral("prst"), QStringLiteral("rect"));
        geom->append(XmlNode::element(QStringLiteral("a:avLst")));
        sp->append(std::move(geom));
        pic->append(std::move(sp));
    }
    anchor->append(std::move(pic));
    anchor->append(XmlNode::element(px + QStringLiteral("clientData")));
    drawing.root->append(std::move(anchor));
    d->pkg.put(drawingPart, writeXml(drawing));
}

std::vector<Area> Workbook::pictures(int index) const
{
    const Sheet& s = d->sheet(index);
    std::vector<Area> out;
    const XmlNode* dr = s.doc.root->child(QStringLiteral("drawing"));
    if (!dr)
        return out;
    QString id;
    for (const auto& a : dr->attributes)
        if (a.qualifiedName().endsWith(QLatin1String(":id")))
            id = a.value().toString();
    QString part;
    for (const auto& rel : d->relsOf(s.part).list)
        if (rel.id == id)
            part = rel.target;
    if (part.isEmpty() || !d->pkg.has(part))
        return out;
    const XmlDocument drawing = d->parse(part);
    for (const XmlNode* a : drawing.root->childElements()) {
        if (!a->child(QStringLiteral("pic")))
            continue;
        const XmlNode* from = a->child(QStringLiteral("from"));
        const XmlNode* to = a->child(QStringLiteral("to"));
        if (!from)
            continue;
        Area r;
        r.sheet = s.name;
        r.col1 = childInt(from, QStringLiteral("col")) + 1;
        r.row1 = childInt(from, QStringLiteral("row")) + 1;
        if (to) {
            // A corner at offset 0 of a cell ends the picture at the cell before.
            const bool colEdge = childInt(to, QStringLiteral("colOff")) == 0;
            const bool rowEdge = childInt(to, QStringLiteral("rowOff")) == 0;
            r.col2 = childInt(to, QStringLiteral("col")) + (colEdge ? 0 : 1);
            r.row2 = childInt(to, QStringLiteral("row")) + (rowEdge ? 0 : 1);
        } else {
            r.col2 = r.col1;
            r.row2 = r.row1;
        }
        out.push_back(r);
    }
    return out;
}

QString protectionHash(const QString& password, const QByteArray& salt, int spinCount)
{
    QByteArray pw(reinterpret_cast<const char*>(password.utf16()), password.size() * 2);
    if constexpr (QSysInfo::ByteOrder == QSysInfo::BigEndian)
        for (qsizetype i = 0; i + 1 < pw.size(); i += 2)
            std::swap(pw[i], pw[i + 1]);
    QByteArray h = QCryptographicHash::hash(salt + pw, QCryptographicHash::Sha512);
    for (int i = 0; i < spinCount; ++i) {
        char it[4];
        qToLittleEndian<quint32>(quint32(i), it);
        h = QCryptographicHash::hash(h + QByteArray(it, 4), QCryptographicHash::Sha512);
    }
    return QString::fromLatin1(h.toBase64());
}

void Workbook::protectSheet(int index, const QString& password, const Protection& options)
{
    Sheet& s = d->sheet(index);
    XmlNode& root = *s.doc.root;
    const int old = root.indexOf(QStringLiteral("sheetProtection"));
    if (old >= 0)
        root.children.erase(root.children.begin() + old);
    auto p = XmlNode::element(root.prefix() + QStringLiteral("sheetProtection"));
    if (!password.isEmpty()) {
        QByteArray salt(16, '\0');
        QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()), 4);
        p->setAttribute(QStringLiteral("algorithmName"), QStringLiteral("SHA-512"));
        p->setAttribute(QStringLiteral("hashValue"), protectionHash(password, salt, options.spinCount));
        p->setAttribute(QStringLiteral("saltValue"), QString::fromLatin1(salt.toBase64()));
        p->setAttribute(QStringLiteral("spinCount"), QString::number(options.spinCount));  // Qt form: the file format's invariant number
    }
    p->setAttribute(QStringLiteral("sheet"), QStringLiteral("1"));
    p->setAttribute(QStringLiteral("objects"), QStringLiteral("1"));
    p->setAttribute(QStringLiteral("scenarios"), QStringLiteral("1"));
    // The other permissions are locked by default in the schema.
    if (options.allowInsertHyperlinks)
        p->setAttribute(QStringLiteral("insertHyperlinks"), QStringLiteral("0"));
    insertOrdered(root, std::move(p), WorksheetOrder);
    s.dirty = true;
}

bool Workbook::isProtected(int index) const
{
    const XmlNode* p = d->sheet(index).doc.root->child(QStringLiteral("sheetProtection"));
    if (!p)
        return false;
    const QString v = p->attribute(QStringLiteral("sheet"));
    return v == QLatin1String("1") || v == QLatin1String("true");
}

void Workbook::save(const QString& path)
{
    for (Sheet& s : d->sheets) {
        if (s.loaded && s.dirty) {
            d->pkg.put(s.part, writeXml(s.doc));
            s.dirty = false;
        }
    }
    for (auto& [source, r] : d->rels) {
        if (r.dirty) {
            d->pkg.put(r.part, writeXml(r.doc));
            r.dirty = false;
        }
    }
    if (d->workbookDirty) {
        d->pkg.put(d->workbookPart, writeXml(d->workbook));
        d->workbookDirty = false;
    }
    if (d->contentTypesDirty) {
        d->pkg.put(QStringLiteral("[Content_Types].xml"), writeXml(d->contentTypes));
        d->contentTypesDirty = false;
    }
    d->pkg.write(path);
    d->path = path;
    d->pkg.origin = path;
}

} // namespace vt::xlsx
