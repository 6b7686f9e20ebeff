#include "DocxPackage.h"

#include "platform/ZipArchive.h"

#include <QFileInfo>
#include <QSet>
#include <QXmlStreamReader>

namespace {

const QString NsRels = QStringLiteral("http://schemas.openxmlformats.org/package/2006/relationships");
const QString RelTypeDocument = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument");
const QString RelTypeStyles = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles");

QString attr(const QXmlStreamReader &xml, const char *qualified)
{
    return xml.attributes().value(QLatin1String(qualified)).toString();
}

bool wellFormed(const QByteArray &bytes, QString *error)
{
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd())
        xml.readNext();
    if (xml.hasError())
        *error = xml.errorString() + QStringLiteral(" at line %1").arg(xml.lineNumber());
    return !xml.hasError();
}

QString resolve(const QString &fromPart, const QString &target)
{
    if (target.startsWith(QLatin1Char('/')))
        return target.mid(1);
    const int slash = int(fromPart.lastIndexOf(QLatin1Char('/')));
    return QFileInfo(fromPart.left(slash + 1) + target).filePath().replace(QStringLiteral("/./"), QStringLiteral("/"));
}

} // namespace

QString DocxPackage::Paragraph::text() const
{
    QString t;
    for (const Run &r : runs)
        t += r.text;
    return t;
}

QStringList DocxPackage::texts() const
{
    QStringList out;
    for (const Paragraph &p : paragraphs)
        out.append(p.text());
    return out;
}

DocxPackage DocxPackage::read(const QString &fileName)
{
    DocxPackage package;
    const ZipReader zip(fileName);
    for (int i = 0; i < zip.count(); ++i) {
        const ZipReader::Entry e = zip.entry(i);
        package.parts.append(e.name);
        package.stored.insert(e.name, e.stored);
        package.bytes.insert(e.name, zip.read(i));
        QString error;
        if ((e.name.endsWith(QLatin1String(".xml")) || e.name.endsWith(QLatin1String(".rels")))
            && !wellFormed(package.bytes.value(e.name), &error))
            package.problems.append(e.name + QStringLiteral(": ") + error);
    }
    if (package.parts.value(0) != QLatin1String("[Content_Types].xml"))
        package.problems.append(QStringLiteral("[Content_Types].xml is not the first part"));

    // Every part has a content type, by its extension or by name.
    QHash<QString, QString> defaults, overrides;
    {
        QXmlStreamReader xml(package.bytes.value(QStringLiteral("[Content_Types].xml")));
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("Default"))
                defaults.insert(attr(xml, "Extension").toLower(), attr(xml, "ContentType"));
            else if (xml.isStartElement() && xml.name() == QLatin1String("Override"))
                overrides.insert(attr(xml, "PartName").mid(1), attr(xml, "ContentType"));
        }
    }
    for (const QString &part : std::as_const(package.parts)) {
        if (part == QLatin1String("[Content_Types].xml"))
            continue;
        if (!overrides.contains(part) && !defaults.contains(QFileInfo(part).suffix().toLower()))
            package.problems.append(part + QStringLiteral(": no content type"));
    }
    for (auto it = overrides.cbegin(); it != overrides.cend(); ++it) {
        if (!package.bytes.contains(it.key()))
            package.problems.append(it.key() + QStringLiteral(": content type for a missing part"));
    }

    // Relationships of every part, their targets present.
    QHash<QString, QHash<QString, QString>> relations; // part -> id -> target part
    QHash<QString, QString> stylesOf;                  // part -> its styles part
    QString mainPart;
    for (const QString &part : std::as_const(package.parts)) {
        if (!part.endsWith(QLatin1String(".rels")))
            continue;
        const QString source = part == QLatin1String("_rels/.rels")
                                   ? QString()
                                   : part.left(part.indexOf(QLatin1String("_rels/"))) + part.section(QLatin1Char('/'), -1).chopped(5);
        QXmlStreamReader xml(package.bytes.value(part));
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement() || xml.name() != QLatin1String("Relationship"))
                continue;
            if (xml.namespaceUri() != NsRels)
                package.problems.append(part + QStringLiteral(": relationship in a foreign namespace"));
            const QString id = attr(xml, "Id");
            const QString target = resolve(source.isEmpty() ? QStringLiteral("x") : source, attr(xml, "Target"));
            if (relations[source].contains(id))
                package.problems.append(part + QStringLiteral(": relationship id twice: ") + id);
            relations[source].insert(id, target);
            if (!package.bytes.contains(target))
                package.problems.append(part + QStringLiteral(": target missing: ") + target);
            if (source.isEmpty() && attr(xml, "Type") == RelTypeDocument)
                mainPart = target;
            if (attr(xml, "Type") == RelTypeStyles)
                stylesOf.insert(source, target);
        }
    }
    if (mainPart.isEmpty()) {
        package.problems.append(QStringLiteral("no main document"));
        return package;
    }

    // The text's defaults.
    {
        QXmlStreamReader styles(package.bytes.value(stylesOf.value(mainPart)));
        bool inDefaults = false;
        while (!styles.atEnd()) {
            styles.readNext();
            if (styles.isStartElement() && styles.name() == QLatin1String("rPrDefault"))
                inDefaults = true;
            else if (styles.isEndElement() && styles.name() == QLatin1String("rPrDefault"))
                inDefaults = false;
            else if (inDefaults && styles.isStartElement() && styles.name() == QLatin1String("rFonts"))
                package.defaultFont = attr(styles, "w:eastAsia");
            else if (inDefaults && styles.isStartElement() && styles.name() == QLatin1String("sz"))
                package.defaultHalfPoints = attr(styles, "w:val").toInt();
        }
    }

    // The body.
    QSet<QString> docPrIds;
    const QHash<QString, QString> mainRels = relations.value(mainPart);
    QXmlStreamReader xml(package.bytes.value(mainPart));
    Paragraph *paragraph = nullptr;
    Run run;
    bool inRun = false, inBody = false, inText = false, inParagraphProperties = false;
    QString footerId;
    while (!xml.atEnd()) {
        xml.readNext();
        const QStringView name = xml.name();
        if (xml.isStartElement()) {
            if (name == QLatin1String("body")) {
                inBody = true;
            } else if (inBody && name == QLatin1String("p")) {
                package.paragraphs.append(Paragraph());
                paragraph = &package.paragraphs.last();
            } else if (paragraph && name == QLatin1String("pPr")) {
                inParagraphProperties = true;
            } else if (inParagraphProperties && name == QLatin1String("rFonts")) {
                paragraph->markFont = attr(xml, "w:eastAsia");
            } else if (inParagraphProperties && name == QLatin1String("sz")) {
                paragraph->markHalfPoints = attr(xml, "w:val").toInt();
            } else if (inParagraphProperties && name == QLatin1String("keepNext")) {
                paragraph->keepWithNext = attr(xml, "w:val") != QLatin1String("0");
            } else if (paragraph && name == QLatin1String("jc")) {
                paragraph->centred = attr(xml, "w:val") == QLatin1String("center");
            } else if (paragraph && name == QLatin1String("pStyle")) {
                paragraph->style = attr(xml, "w:val");
            } else if (paragraph && name == QLatin1String("r")) {
                run = Run();
                inRun = true;
            } else if (inRun && name == QLatin1String("rFonts")) {
                run.font = attr(xml, "w:eastAsia");
            } else if (inRun && name == QLatin1String("sz")) {
                run.halfPoints = attr(xml, "w:val").toInt();
            } else if (inRun && name == QLatin1String("color")) {
                run.color = attr(xml, "w:val");
            } else if (inRun && name == QLatin1String("t")) {
                inText = true;
            } else if (inRun && name == QLatin1String("tab")) {
                run.text += QLatin1Char('\t');
            } else if (inRun && name == QLatin1String("br")) {
                run.text += QLatin1Char('\n');
            } else if (paragraph && name == QLatin1String("extent")) {
                paragraph->cx = attr(xml, "cx").toLongLong();
                paragraph->cy = attr(xml, "cy").toLongLong();
            } else if (paragraph && name == QLatin1String("docPr")) {
                const QString id = attr(xml, "id");
                if (docPrIds.contains(id))
                    package.problems.append(QStringLiteral("drawing id twice: ") + id);
                docPrIds.insert(id);
            } else if (paragraph && name == QLatin1String("blip")) {
                const QString id = attr(xml, "r:embed");
                paragraph->picture = mainRels.value(id);
                if (paragraph->picture.isEmpty())
                    package.problems.append(QStringLiteral("picture without relationship: ") + id);
            } else if (name == QLatin1String("pgMar")) {
                for (const QXmlStreamAttribute &a : xml.attributes())
                    package.pageMargins.insert(a.name().toString(), a.value().toString());
            } else if (name == QLatin1String("titlePg")) {
                package.titlePage = attr(xml, "w:val") != QLatin1String("0");
            } else if (name == QLatin1String("footerReference") && attr(xml, "w:type") == QLatin1String("default")) {
                footerId = attr(xml, "r:id");
            }
        } else if (xml.isCharacters() && inText) {
            run.text += xml.text();
        } else if (xml.isEndElement()) {
            if (name == QLatin1String("t")) {
                inText = false;
            } else if (name == QLatin1String("pPr")) {
                inParagraphProperties = false;
            } else if (name == QLatin1String("r") && inRun) {
                inRun = false;
                if (paragraph)
                    paragraph->runs.append(run);
            } else if (name == QLatin1String("p")) {
                paragraph = nullptr;
            } else if (name == QLatin1String("body")) {
                inBody = false;
            }
        }
    }
    const QString footer = mainRels.value(footerId);
    if (footer.isEmpty()) {
        package.problems.append(QStringLiteral("no default footer"));
    } else {
        QXmlStreamReader f(package.bytes.value(footer));
        bool inInstr = false;
        while (!f.atEnd()) {
            f.readNext();
            if (f.isStartElement() && f.name() == QLatin1String("fldSimple"))
                package.footerFields.append(attr(f, "w:instr").trimmed());
            else if (f.isStartElement() && f.name() == QLatin1String("instrText"))
                inInstr = true;
            else if (f.isEndElement() && f.name() == QLatin1String("instrText"))
                inInstr = false;
            else if (f.isCharacters() && inInstr)
                package.footerFields.append(f.text().trimmed().toString());
        }
    }
    return package;
}
