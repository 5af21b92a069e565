#include "platform/xlsx/XmlTree.h"

#include "platform/xlsx/XlsxError.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace vt::xlsx {

std::unique_ptr<XmlNode> XmlNode::element(const QString& qualifiedName)
{
    auto n = std::make_unique<XmlNode>();
    n->kind = Kind::Element;
    n->name = qualifiedName;
    return n;
}

QString XmlNode::localName() const
{
    const qsizetype colon = name.indexOf(u':');
    return colon < 0 ? name : name.mid(colon + 1);
}

QString XmlNode::prefix() const
{
    const qsizetype colon = name.indexOf(u':');
    return colon < 0 ? QString() : name.left(colon + 1);
}

QString XmlNode::attribute(const QString& qualifiedName) const
{
    for (const auto& a : attributes)
        if (a.qualifiedName() == qualifiedName)
            return a.value().toString();
    return {};
}

bool XmlNode::hasAttribute(const QString& qualifiedName) const
{
    for (const auto& a : attributes)
        if (a.qualifiedName() == qualifiedName)
            return true;
    return false;
}

void XmlNode::setAttribute(const QString& qualifiedName, const QString& value)
{
    for (auto& a : attributes) {
        if (a.qualifiedName() == qualifiedName) {
            a = QXmlStreamAttribute(qualifiedName, value);
            return;
        }
    }
    attributes.append(qualifiedName, value);
}

void XmlNode::removeAttribute(const QString& qualifiedName)
{
    for (qsizetype i = 0; i < attributes.size(); ++i) {
        if (attributes[i].qualifiedName() == qualifiedName) {
            attributes.remove(i);
            return;
        }
    }
}

XmlNode* XmlNode::child(const QString& local) const
{
    for (const auto& c : children)
        if (c->kind == Kind::Element && c->localName() == local)
            return c.get();
    return nullptr;
}

std::vector<XmlNode*> XmlNode::childElements(const QString& local) const
{
    std::vector<XmlNode*> out;
    for (const auto& c : children)
        if (c->kind == Kind::Element && (local.isEmpty() || c->localName() == local))
            out.push_back(c.get());
    return out;
}

int XmlNode::indexOf(const QString& local) const
{
    for (size_t i = 0; i < children.size(); ++i)
        if (children[i]->kind == Kind::Element && children[i]->localName() == local)
            return int(i);
    return -1;
}

XmlNode* XmlNode::append(std::unique_ptr<XmlNode> node)
{
    children.push_back(std::move(node));
    return children.back().get();
}

XmlNode* XmlNode::insert(int index, std::unique_ptr<XmlNode> node)
{
    if (index < 0 || size_t(index) > children.size())
        index = int(children.size());
    auto it = children.insert(children.begin() + index, std::move(node));
    return it->get();
}

QString XmlNode::innerText() const
{
    if (kind == Kind::Text || kind == Kind::CData)
        return text;
    QString out;
    for (const auto& c : children)
        if (c->kind == Kind::Element || c->kind == Kind::Text || c->kind == Kind::CData)
            out += c->innerText();
    return out;
}

XmlDocument parseXml(const QByteArray& bytes, const QString& partName)
{
    QXmlStreamReader r(bytes);
    // Names stay as written: a part is rewritten with the prefixes and the
    // declarations its writer chose.
    r.setNamespaceProcessing(false);
    XmlDocument doc;
    std::vector<XmlNode*> stack;
    auto fail = [&](const QString& why) -> XmlDocument {
        throw LayerError(err::Refused, errSource(),
                         QStringLiteral("The part %1 is damaged (line %2: %3).")
                             .arg(partName)
                             .arg(r.lineNumber())
                             .arg(why));
    };
    while (!r.atEnd()) {
        switch (r.readNext()) {
        case QXmlStreamReader::StartDocument:
            doc.standalone = r.isStandaloneDocument() || r.documentVersion().isEmpty();
            break;
        case QXmlStreamReader::StartElement: {
            auto n = XmlNode::element(r.qualifiedName().toString());
            n->attributes = r.attributes();
            XmlNode* raw = n.get();
            if (stack.empty()) {
                if (doc.root)
                    return fail(QStringLiteral("more than one root element"));
                doc.root = std::move(n);
            } else {
                stack.back()->append(std::move(n));
            }
            stack.push_back(raw);
            break;
        }
        case QXmlStreamReader::EndElement:
            stack.pop_back();
            break;
        case QXmlStreamReader::Characters:
            if (!stack.empty()) {
                auto n = std::make_unique<XmlNode>();
                n->kind = r.isCDATA() ? XmlNode::Kind::CData : XmlNode::Kind::Text;
                n->text = r.text().toString();
                stack.back()->append(std::move(n));
            }
            break;
        case QXmlStreamReader::Comment:
            if (!stack.empty()) {
                auto n = std::make_unique<XmlNode>();
                n->kind = XmlNode::Kind::Comment;
                n->text = r.text().toString();
                stack.back()->append(std::move(n));
            }
            break;
        case QXmlStreamReader::ProcessingInstruction:
            if (!stack.empty()) {
                auto n = std::make_unique<XmlNode>();
                n->kind = XmlNode::Kind::ProcessingInstruction;
                n->name = r.processingInstructionTarget().toString();
                n->text = r.processingInstructionData().toString();
                stack.back()->append(std::move(n));
            }
            break;
        case QXmlStreamReader::DTD:
            // Entity declarations are the classic way to make a reader
            // expand a file into gigabytes; no workbook part has one.
            return fail(QStringLiteral("document type declarations are not accepted"));
        default:
            break;
        }
    }
    if (r.hasError())
        return fail(r.errorString());
    if (!doc.root)
        return fail(QStringLiteral("no root element"));
    return doc;
}

namespace {

void writeNode(QXmlStreamWriter& w, const XmlNode& n)
{
    switch (n.kind) {
    case XmlNode::Kind::Element:
        w.writeStartElement(n.name);
        for (const auto& a : n.attributes)
            w.writeAttribute(a.qualifiedName().toString(), a.value().toString());
        for (const auto& c : n.children)
            writeNode(w, *c);
        w.writeEndElement();
        break;
    case XmlNode::Kind::Text:
        w.writeCharacters(n.text);
        break;
    case XmlNode::Kind::CData:
        w.writeCDATA(n.text);
        break;
    case XmlNode::Kind::Comment:
        w.writeComment(n.text);
        break;
    case XmlNode::Kind::ProcessingInstruction:
        w.writeProcessingInstruction(n.name, n.text);
        break;
    }
}

} // namespace

QByteArray writeXml(const XmlDocument& doc)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(false);
    w.writeStartDocument(QStringLiteral("1.0"), doc.standalone);
    if (doc.root)
        writeNode(w, *doc.root);
    w.writeEndDocument();
    return out;
}

} // namespace vt::xlsx
