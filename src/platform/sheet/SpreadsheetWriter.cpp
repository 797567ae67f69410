/*
 * save() builds the workbook in a fixed order: fields, temporary file, titles, records, column
 * widths, single cells, and last the close, which is when libxlsxwriter writes the file. Each
 * value passes through cellFor(), which picks the kind of cell, and SheetCells::write(), which
 * calls the library and throws when it reports an error. A failure once the temporary file exists
 * removes that file before the exception goes on. The setters and addCell() only record what
 * save() will use, so they must be called before it.
 */
#include "SpreadsheetWriter.h"

#include "SheetName.h"
#include "SpreadsheetError.h"
#include "data/ClientDataSet.h"
#include "interaction/Presenter.h"
#include "text/FailureText.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <unistd.h>

namespace {

constexpr double MaxColumnWidth = 255; // the widest column a sheet can have
constexpr double WidthPadding = 2;
const char *const DateFormat = "dd/mm/yyyy";
const char *const DateTimeFormat = "dd/mm/yyyy hh:mm:ss";
const QDate FirstSheetDate(1900, 1, 1); // sheets count their dates from here

// Frees a workbook abandoned before workbook_close(). That function frees the workbook itself, so
// save() releases the pointer when it calls it.
struct WorkbookFree
{
    void operator()(lxw_workbook *workbook) const { lxw_workbook_free(workbook); }
};
using WorkbookPtr = std::unique_ptr<lxw_workbook, WorkbookFree>;

// What one cell holds, decided from the type of its value. Dates a sheet
// cannot count (before 1900) are kept as text.
struct Cell
{
    // Tells which member holds the value: number for Number, boolean for Boolean, datetime for
    // Date and DateTime, text for Text.
    enum Kind { Empty, Number, Boolean, Date, DateTime, Text } kind = Empty;
    double number = 0;
    bool boolean = false;
    lxw_datetime datetime{};
    QString text;
};

lxw_datetime sheetDateTime(const QDate &date, const QTime &time)
{
    // The library takes seconds with a fraction: 30 s and 250 ms become 30.25.
    return lxw_datetime{date.year(), date.month(), date.day(), time.hour(), time.minute(),
                        time.second() + time.msec() / 1000.0};
}

// A null value and an empty text both stay Empty. A type without a case of its own is written as
// its text.
Cell cellFor(const QVariant &value)
{
    Cell cell;
    if (value.isNull())
        return cell;
    switch (value.typeId()) {
    case QMetaType::Bool:
        cell.kind = Cell::Boolean;
        cell.boolean = value.toBool();
        return cell;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        cell.kind = Cell::Number;
        cell.number = value.toDouble();
        return cell;
    case QMetaType::QDate:
    case QMetaType::QDateTime: {
        // Date-time fields keep the clock's reading in UTC form: no conversion.
        const bool dateOnly = value.typeId() == QMetaType::QDate;
        const QDate date = dateOnly ? value.toDate() : value.toDateTime().date();
        const QTime time = dateOnly ? QTime(0, 0) : value.toDateTime().time();
        // Shown as the grid shows it: without the time when it is midnight.
        const bool midnight = time == QTime(0, 0);
        // 31/12/1899 at 08:00 becomes the text "31/12/1899 08:00:00"; at midnight the date stands
        // alone.
        if (date < FirstSheetDate) {
            cell.kind = Cell::Text;
            cell.text = date.toString(QStringLiteral("dd/MM/yyyy"));
            if (!midnight)
                cell.text += time.toString(QStringLiteral(" HH:mm:ss"));
        } else {
            // 05/03/2024 at 00:00 becomes a Date and 05/03/2024 at 14:30 a DateTime, which decides
            // both the number format and the width.
            cell.kind = midnight ? Cell::Date : Cell::DateTime;
            cell.datetime = sheetDateTime(date, time);
        }
        return cell;
    }
    default:
        cell.text = value.toString();
        if (!cell.text.isEmpty())
            cell.kind = Cell::Text;
        return cell;
    }
}

// How many characters the sheet shows for the cell.
int shownLength(const Cell &cell, const QString &displayText)
{
    switch (cell.kind) {
    case Cell::Empty: return 0;
    case Cell::Boolean: return cell.boolean ? 10 : 5; // VERDADEIRO, FALSO
    // "dd/mm/yyyy" has 10 characters; a space and the 8 of the time make 19.
    case Cell::Date: return 10;
    case Cell::DateTime: return 19;
    case Cell::Text: return int(cell.text.size());
    // The cell holds just the raw double, so its width is taken from the text the dataset
    // displays.
    case Cell::Number: return int(displayText.size());
    }
    return 0;
}

// Both arguments count from 0: row 4 and column 1 give "B5".
QString cellName(int row, int column)
{
    char name[LXW_MAX_CELL_NAME_LENGTH];
    lxw_rowcol_to_cell(name, lxw_row_t(row), lxw_col_t(column));
    return QString::fromLatin1(name);
}

SpreadsheetError writeFailure(int row, int column, lxw_error error)
{
    return SpreadsheetError(FailureText::withDetail(
        QStringLiteral("Não foi possível gravar a célula %1 da planilha.").arg(cellName(row, column)),
        QString::fromUtf8(lxw_strerror(error))));
}

// The sheet being written, with its formats for dates and date-times.
class SheetCells
{
public:
    // The workbook owns both formats and frees them, so this object must not be used after the
    // workbook is closed.
    SheetCells(lxw_workbook *workbook, lxw_worksheet *sheet) : m_workbook(workbook), m_sheet(sheet)
    {
        m_date = workbook_add_format(workbook);
        format_set_num_format(m_date, DateFormat);
        m_dateTime = workbook_add_format(workbook);
        format_set_num_format(m_dateTime, DateTimeFormat);
    }

    // font: the cell's own format, or null for the workbook's default font.
    void write(int row, int column, const Cell &cell, lxw_format *font = nullptr)
    {
        const lxw_row_t r = lxw_row_t(row);
        const lxw_col_t c = lxw_col_t(column);
        lxw_error error = LXW_NO_ERROR;
        switch (cell.kind) {
        case Cell::Empty:
            // An Empty cell from the rows is skipped. An extra cell has a format, so even an empty
            // one is written and replaces what a row put there.
            if (font)
                error = worksheet_write_blank(m_sheet, r, c, font);
            break;
        case Cell::Number:
            error = worksheet_write_number(m_sheet, r, c, cell.number, font);
            break;
        case Cell::Boolean:
            error = worksheet_write_boolean(m_sheet, r, c, cell.boolean, font);
            break;
        case Cell::Date:
        case Cell::DateTime: {
            const char *numberFormat = cell.kind == Cell::Date ? DateFormat : DateTimeFormat;
            lxw_format *format = cell.kind == Cell::Date ? m_date : m_dateTime;
            if (font) {
                // A cell takes one format, so the date format is added to the font's own. This
                // changes font itself, which must not be shared with cells of another kind; save()
                // makes a new one for each extra cell.
                format_set_num_format(font, numberFormat);
                format = font;
            }
            // The library takes a pointer to a non-const value, hence the copy.
            lxw_datetime datetime = cell.datetime;
            error = worksheet_write_datetime(m_sheet, r, c, &datetime, format);
            break;
        }
        case Cell::Text:
            // A text longer than a cell can hold is refused by the library, and the check below
            // then throws.
            error = worksheet_write_string(m_sheet, r, c, cell.text.toUtf8().constData(), font);
            break;
        }
        if (error != LXW_NO_ERROR)
            throw writeFailure(row, column, error);
    }

    // Each call adds a format to the workbook, which owns it; the caller must not free it.
    lxw_format *fontFormat(double size, bool bold)
    {
        lxw_format *format = workbook_add_format(m_workbook);
        format_set_font_size(format, size);
        if (bold)
            format_set_bold(format);
        return format;
    }

    // A width belongs to no row, so a failure is reported with the column's top cell, such as C1
    // for column 2.
    void setWidth(int column, double width)
    {
        const lxw_error error = worksheet_set_column(m_sheet, lxw_col_t(column), lxw_col_t(column), width, nullptr);
        if (error != LXW_NO_ERROR)
            throw writeFailure(0, column, error);
    }

private:
    lxw_workbook *m_workbook;
    lxw_worksheet *m_sheet;
    lxw_format *m_date;
    lxw_format *m_dateTime;
};

// A new, empty file under a name no other file has in the temporary folder.
QString createUniqueFile()
{
    const QString folder = QDir::tempPath(); // empty when the folder does not exist
    if (folder.isEmpty())
        throw SpreadsheetError(QStringLiteral("Não foi possível criar a planilha: a pasta temporária não existe."));
    const QString pattern = folder + QStringLiteral("/DUNO-XXXXXX.xlsx");
    QByteArray name = QFile::encodeName(pattern);
    // mkstemps() replaces the XXXXXX inside name and leaves the last 5 characters, ".xlsx", alone.
    // It creates the file in the same step, so no other process can take the name in between.
    const int fd = ::mkstemps(name.data(), 5);
    if (fd < 0) {
        // Copied at once, because the calls that build the message may change errno.
        const int error = errno;
        throw SpreadsheetError(FailureText::withDetail(
            FailureText::joinCause(QStringLiteral("Não foi possível criar a planilha na pasta \"%1\"")
                                       .arg(QDir::toNativeSeparators(folder)),
                                   FailureText::systemCause(error, pattern)),
            FailureText::systemDetail(error)));
    }
    ::close(fd);
    return QFile::decodeName(name);
}

// Errors of the library that come from a failed system call, whose errno
// names the cause.
bool isSystemFailure(lxw_error error)
{
    switch (error) {
    case LXW_ERROR_CREATING_XLSX_FILE:
    case LXW_ERROR_CREATING_TMPFILE:
    case LXW_ERROR_READING_TMPFILE:
    case LXW_ERROR_ZIP_FILE_OPERATION:
    case LXW_ERROR_ZIP_CLOSE:
        return true;
    // For other codes errno does not name the cause, so save() uses the library's own text.
    default:
        return false;
    }
}

const QRegularExpression &cellAddress()
{
    // "E2" and "ABC10" match; "e2", "A0" and "$A$1" do not. The last cell of a sheet, XFD1048576,
    // fits the pattern. So do some addresses beyond it, such as ZZZ1, which the library refuses
    // when save() writes them.
    static const QRegularExpression re(QStringLiteral("^([A-Z]{1,3})([1-9][0-9]{0,6})$"));
    return re;
}

} // namespace

// Keeps a reference, so the dataset must outlive the writer.
SpreadsheetWriter::SpreadsheetWriter(const ClientDataSet &dataSet) : m_dataSet(dataSet) {}

// A malformed address throws std::invalid_argument at once, not the SpreadsheetError that carries
// a message for the user.
void SpreadsheetWriter::addCell(const QString &address, const QVariant &value, double fontSize, bool bold)
{
    const QRegularExpressionMatch match = cellAddress().match(address);
    if (!match.hasMatch())
        throw std::invalid_argument("endereço de célula inválido: " + address.toStdString());
    int column = 0;
    // Letters count in base 26 with A as 1: "E" gives 5, and "AB" gives 1 * 26 + 2 = 28. Less one,
    // they are stored as columns 4 and 27, so "E2" becomes row 1, column 4.
    for (const QChar letter : match.captured(1))
        column = column * 26 + (letter.unicode() - 'A' + 1);
    m_cells.append({match.captured(2).toInt() - 1, column - 1, value, fontSize, bold});
}

// Gives the fields' indexes in the dataset. The position in the result becomes the sheet column,
// so a field left out leaves no gap.
std::vector<int> SpreadsheetWriter::exportedFields() const
{
    std::vector<int> fields;
    const int count = m_fieldNames.isEmpty() ? m_dataSet.fieldCount() : int(m_fieldNames.size());
    for (int i = 0; i < count; ++i) {
        const Field &field = m_fieldNames.isEmpty() ? m_dataSet.field(i) : m_dataSet.fieldByName(m_fieldNames.at(i));
        // A nested dataset has no value a cell could hold.
        if (field.dataType() == FieldType::DataSet || (m_visibleOnly && !field.isVisible()))
            continue;
        fields.push_back(field.index());
    }
    return fields;
}

QString SpreadsheetWriter::save() const
{
    // Comes before the file is created, so an exception from looking up a field leaves no file
    // behind.
    const std::vector<int> fields = exportedFields();
    const QString sheetName = validSheetName(m_caption);
    const QString path = createUniqueFile();
    // Held in a variable so that the pointer put in options is still valid when workbook_new_opt()
    // reads it.
    const QByteArray tmpdir = QFile::encodeName(QDir::tempPath());
    lxw_workbook_options options{};
    options.tmpdir = const_cast<char *>(tmpdir.constData());
    WorkbookPtr workbook(workbook_new_opt(QFile::encodeName(path).constData(), &options));
    try {
        // Checked inside the try, so the empty file is removed in this case too.
        if (!workbook)
            throw SpreadsheetError(QStringLiteral("Não foi possível criar a planilha: não há memória suficiente."));
        lxw_worksheet *sheet = workbook_add_worksheet(workbook.get(), sheetName.toUtf8().constData());
        if (!sheet)
            throw SpreadsheetError(QStringLiteral("Não foi possível criar a planilha \"%1\".").arg(sheetName));
        SheetCells cells(workbook.get(), sheet);

        // Longest text shown in each column, in characters. A column left at 0 keeps the default
        // width, and the extra cells are not measured.
        std::vector<int> widths(fields.size(), 0);
        if (m_titleRow > 0) {
            for (size_t c = 0; c < fields.size(); ++c) {
                const Cell title = cellFor(m_dataSet.field(fields[c]).displayLabel());
                cells.write(m_titleRow - 1, int(c), title);
                widths[c] = shownLength(title, QString());
            }
        }
        for (int r = 0; r < m_dataSet.recordCount(); ++r) {
            const Bookmark row = m_dataSet.bookmarkAt(r);
            for (size_t c = 0; c < fields.size(); ++c) {
                // Serves twice: as the content of text fields and as the measure of numbers.
                const QString shown = m_dataSet.displayTextAt(row, fields[c]);
                // Texts as the grid shows them (with their edit masks).
                const Cell cell = isTextType(m_dataSet.field(fields[c]).dataType())
                    ? cellFor(shown)
                    : cellFor(m_dataSet.valueAt(row, fields[c]));
                // Rows count from 1 in the setters and from 0 in the library: with a first data
                // row of 3, record 0 goes to index 2.
                cells.write(m_firstDataRow - 1 + r, int(c), cell);
                widths[c] = std::max(widths[c], shownLength(cell, shown));
            }
        }
        // A longest text of 10 characters gives a width of 12; one of 300 would give 302 and is
        // held at 255.
        for (size_t c = 0; c < fields.size(); ++c)
            if (widths[c] > 0)
                cells.setWidth(int(c), std::min(MaxColumnWidth, widths[c] + WidthPadding));

        // Written last, because a later write to the same cell replaces the earlier one.
        for (const ExtraCell &extra : m_cells)
            cells.write(extra.row, extra.column, cellFor(extra.value), cells.fontFormat(extra.fontSize, extra.bold));

        // Cleared so that a value left by an earlier call is not taken for the cause of a failed
        // close.
        errno = 0;
        // workbook_close() frees the workbook even when it fails, so the pointer must give it up
        // first or it would be freed twice.
        const lxw_error error = workbook_close(workbook.release());
        if (error != LXW_NO_ERROR) {
            const int systemError = errno;
            const QString sentence = QStringLiteral("Não foi possível gravar a planilha \"%1\"").arg(QDir::toNativeSeparators(path));
            if (isSystemFailure(error) && systemError != 0)
                throw SpreadsheetError(FailureText::withDetail(
                    FailureText::joinCause(sentence, FailureText::systemCause(systemError, path)),
                    FailureText::systemDetail(systemError)));
            throw SpreadsheetError(FailureText::withDetail(sentence + QLatin1Char('.'), QString::fromUtf8(lxw_strerror(error))));
        }
    } catch (...) {
        // Reached for exceptions of every type, those of the dataset included; the rethrow keeps
        // the original type for the caller.
        QFile::remove(path);
        throw;
    }
    return path;
}

QString SpreadsheetWriter::saveAndOpen() const
{
    const QString path = save();
    // Not reached when save() throws, so the desktop is asked to open finished files only.
    presenter().openDocument(path);
    return path;
}
