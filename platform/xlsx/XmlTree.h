#pragma once

#include <QByteArray>
#include <QString>
#include <QXmlStreamAttributes>

#include <memory>
#include <vector>

namespace vt::xlsx {

// A lexical tree of one XML part: element names and attributes are kept as
// written (prefixes included, namespace declarations as plain attributes),
// so that a part read and written again keeps what the workbook's own
// writer put there, whatever extensions it carries. Only the parts the
// layer changes go through it; the others are copied from the package as
// they are.
struct XmlNode {
    enum class Kind { Element, Text, CData, Comment, ProcessingInstruction };
    Kind kind = Kind::Element;
    QString name;                // qualified name (Element), target (PI)
    QString text;                // Text, CData, Comment, PI data
    QXmlStreamAttributes attributes;
    std::vector<std::unique_ptr<XmlNode>> children;

    static std::unique_ptr<XmlNode> element(const QString& qualifiedName);

    // The name after the prefix: "x:c" and "c" are both "c".
    QString localName() const;
    QString attribute(const QString& qualifiedName) const;
    bool hasAttribute(const QString& qualifiedName) const;
    void setAttribute(const QString& qualifiedName, const QString& value);
    void removeAttribute(const QString& qualifiedName);

    // The first child element with that local name, or null.
    XmlNode* child(const QString& localName) const;
    std::vector<XmlNode*> childElements(const QString& localName = {}) const;
    // Index in `children` of the first child element with that local name, or -1.
    int indexOf(const QString& localName) const;
    XmlNode* append(std::unique_ptr<XmlNode> node);
    XmlNode* insert(int index, std::unique_ptr<XmlNode> node);
    // Concatenated text of the node and all its descendants.
    QString innerText() const;
    // The prefix ("x:" or "") this element's name carries, for new children
    // in the same namespace.
    QString prefix() const;
};

struct XmlDocument {
    std::unique_ptr<XmlNode> root;
    bool standalone = true;
};

// Throws LayerError (1004) with `partName` (the part and its file) and the parser's line and
// message when the text is not well-formed XML with one root element.
XmlDocument parseXml(const QByteArray& bytes, const QString& partName);
QByteArray writeXml(const XmlDocument& doc);

} // namespace vt::xlsx
