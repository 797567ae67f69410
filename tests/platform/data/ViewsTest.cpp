/*
 * Exercises a ClientDataSet filled in memory, without a database: sorting, filtering, searching,
 * bookmarks and derived fields. Sort order and filter together form a view over the rows, and
 * record numbers, counts, navigation and locate() refer to that view. The cursor and the bookmarks
 * belong to rows instead, so they stay with a row when its position changes. Most tests start from
 * the same five cities and compare the ids or names in view order.
 */
#include "MemoryDataSet.h"

#include <gtest/gtest.h>

namespace {

// The cities are filled in anew for each test, in id order, which is also the default order.
class Views : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The columns are id, nome, uf and valor. Lower-case names, a null valor and two rows with
        // 2.0 are there to test case, nulls and ties.
        fillCities(ds, {{1, QStringLiteral("recife"), QStringLiteral("PE"), 5.0},
                        {2, QStringLiteral("Santos"), QStringLiteral("SP"), 2.0},
                        {3, QStringLiteral("Bauru"), QStringLiteral("SP"), 9.0},
                        {4, QStringLiteral("natal"), QStringLiteral("RN"), QVariant()},
                        {5, QStringLiteral("Campinas"), QStringLiteral("SP"), 2.0}});
    }
    ClientDataSet ds;
};

} // namespace

TEST_F(Views, IndexFieldNamesSortStablyByEachField)
{
    ds.setIndexFieldNames(QStringLiteral("valor;nome"));
    // After the null of row 4 come the two rows with 2.0, where nome decides: Campinas (5) before
    // Santos (2). Then follow 5.0 and 9.0.
    EXPECT_EQ(column(ds, QStringLiteral("id")), (QStringList{"4", "5", "2", "1", "3"})); // null first
    ds.setIndexFieldNames(QStringLiteral("uf"));
    EXPECT_EQ(column(ds, QStringLiteral("id")), (QStringList{"1", "4", "2", "3", "5"})); // ties keep the default order
    ds.setIndexFieldNames(QString());
    EXPECT_EQ(column(ds, QStringLiteral("id")), (QStringList{"1", "2", "3", "4", "5"}));
}

TEST_F(Views, NamedIndexesCanIgnoreCaseAndDescend)
{
    ds.addIndex(QStringLiteral("IdxNome"), QStringLiteral("nome"), IndexOption::CaseInsensitive);
    ds.addIndex(QStringLiteral("IdxNomeDesc"), QStringLiteral("nome"),
                IndexOption::CaseInsensitive | IndexOption::Descending);
    ds.setIndexName(QStringLiteral("IdxNome"));
    EXPECT_EQ(column(ds, QStringLiteral("nome")), (QStringList{"Bauru", "Campinas", "natal", "recife", "Santos"}));
    // Index names are found whatever their case.
    ds.setIndexName(QStringLiteral("IDXNOMEDESC"));
    EXPECT_EQ(column(ds, QStringLiteral("nome")), (QStringList{"Santos", "recife", "natal", "Campinas", "Bauru"}));
    ds.setIndexFieldNames(QStringLiteral("nome")); // alphabetical, not upper case before lower
    EXPECT_EQ(column(ds, QStringLiteral("nome")), (QStringList{"Bauru", "Campinas", "natal", "recife", "Santos"}));
    // The first two names are there without having been added; the added ones follow in the order
    // they were made.
    EXPECT_EQ(ds.indexNames(), (QStringList{"DEFAULT_ORDER", "CHANGEINDEX", "IdxNome", "IdxNomeDesc"}));
    ds.setIndexName(QStringLiteral("IdxNome"));
    // Deleting the index in use leaves the view without a named one, not with a name that no
    // longer exists.
    ds.deleteIndex(QStringLiteral("IdxNome"));
    EXPECT_EQ(ds.indexName(), QString());
    EXPECT_THROW(ds.addIndex(QStringLiteral("DEFAULT_ORDER"), QStringLiteral("nome")), DataSetError);
    EXPECT_THROW(ds.setIndexName(QStringLiteral("IdxNome")), DataSetError);
}

TEST_F(Views, BookmarksSurviveResortsAndFilters)
{
    ds.locate(QStringLiteral("nome"), QStringLiteral("Bauru"));
    const Bookmark bauru = ds.bookmark();
    ds.setIndexFieldNames(QStringLiteral("nome"));
    EXPECT_EQ(ds.recNo(), 1); // the cursor stays on its row, now first
    // Moves away from Bauru first, since otherwise gotoBookmark() would have nothing to do.
    ds.last();
    ds.setFilter(QStringLiteral("uf = 'SP'"));
    ds.setFiltered(true);
    ds.gotoBookmark(bauru);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("nome")).asString(), QStringLiteral("Bauru"));
    ds.locate(QStringLiteral("nome"), QStringLiteral("Santos"));
    ds.edit();
    // Among the SP rows sorted by nome, Americana comes before Bauru and Campinas, so the edited
    // row goes to position 1 when posted and the cursor goes with it.
    ds.fieldByName(QStringLiteral("nome")).setValue(QStringLiteral("Americana"));
    ds.post();
    EXPECT_EQ(ds.recNo(), 1); // moved with its new key
    EXPECT_TRUE(ds.bookmarkValid(bauru));
    ds.setFilter(QStringLiteral("uf = 'PE'"));
    // The row still exists, but a bookmark is valid only while the view shows its row.
    EXPECT_FALSE(ds.bookmarkValid(bauru));
    EXPECT_THROW(ds.gotoBookmark(bauru), DataSetError);
}

// A filter text and the ids it must leave, in default order.
struct FilterCase
{
    const char *filter;
    QStringList ids;
};

TEST_F(Views, FiltersSelectRowsAndCountTheView)
{
    // Row 4 has no valor and so fails each comparison with a number: "valor < 5" leaves it out,
    // and only IS NULL finds it. Field names and keywords ignore case, but compared text does not,
    // so uf = 'sp' finds nothing. A quote inside a text is written twice, and an empty filter lets
    // all rows through.
    const FilterCase cases[] = {
        {"UF = 'SP'", {"2", "3", "5"}},
        {"uf<>'SP'", {"1", "4"}},
        {"id=3 and uf='SP'", {"3"}},
        {"id = 1 OR id = 4", {"1", "4"}},
        {"NOT (uf = 'SP') AND valor > 1", {"1"}},
        {"valor < 5", {"2", "5"}},
        {"valor = 2.0 or id = 000003", {"2", "3", "5"}},
        {"valor > .5 and valor < 2.5", {"2", "5"}},
        {"valor > -1 and valor < 100000000000000", {"1", "2", "3", "5"}},
        {"valor < -1000000000000000000", {}},
        {"valor >= 5", {"1", "3"}},
        {"valor IS NULL", {"4"}},
        {"valor is not null and (nome = 'Bauru' or nome = 'Santos')", {"2", "3"}},
        {"nome = 'O''Hara'", {}},
        {"uf = 'sp'", {}},
        {"", {"1", "2", "3", "4", "5"}},
    };
    ds.setFiltered(true);
    for (const FilterCase &c : cases) {
        ds.setFilter(QString::fromUtf8(c.filter));
        EXPECT_EQ(column(ds, QStringLiteral("id")), c.ids) << c.filter;
        EXPECT_EQ(ds.recordCount(), c.ids.size()) << c.filter;
    }
    ds.setFilter(QStringLiteral("UF = 'SP'"));
    // The last SP row is Campinas, third in the filtered view. Without the filter the same row is
    // number 5.
    ds.last();
    EXPECT_EQ(ds.recNo(), 3);
    ds.setFiltered(false);
    EXPECT_EQ(ds.recordCount(), 5);
    EXPECT_EQ(ds.recNo(), 5); // still on Campinas
}

TEST_F(Views, FilterTextErrorsAreReportedAndTheOldFilterKept)
{
    ds.setFiltered(true);
    ds.setFilter(QStringLiteral("uf = 'SP'"));
    // The texts fail in turn for a missing value, an unknown field, an open quote, an open
    // parenthesis and two malformed numbers. Each must throw before the filter in force is
    // replaced.
    EXPECT_THROW(ds.setFilter(QStringLiteral("uf = ")), DataSetError);
    EXPECT_THROW(ds.setFilter(QStringLiteral("cidade = 'x'")), DataSetError);
    EXPECT_THROW(ds.setFilter(QStringLiteral("uf = 'SP")), DataSetError);
    EXPECT_THROW(ds.setFilter(QStringLiteral("(uf = 'SP'")), DataSetError);
    EXPECT_THROW(ds.setFilter(QStringLiteral("valor = 1.2.3")), DataSetError);
    EXPECT_THROW(ds.setFilter(QStringLiteral("valor = -1.2.3")), DataSetError);
    EXPECT_EQ(ds.filter(), QStringLiteral("uf = 'SP'"));
    EXPECT_EQ(ds.recordCount(), 3);
    // The option is set before the new filter text, and 'sp' then finds the three SP rows.
    ds.setFilterCaseInsensitive(true);
    ds.setFilter(QStringLiteral("uf = 'sp'"));
    EXPECT_EQ(ds.recordCount(), 3);
}

TEST_F(Views, NavigationMarksTheEnds)
{
    EXPECT_TRUE(ds.bof());
    // moveBy() returns the rows really moved: from the first of five only 4 steps are possible,
    // and running into the end sets eof.
    EXPECT_EQ(ds.moveBy(10), 4);
    EXPECT_TRUE(ds.eof());
    // Moving back clears eof, even though the cursor had been stopped by the end.
    ds.prior();
    EXPECT_FALSE(ds.eof());
    // Record numbers start at 1.
    ds.setRecNo(2);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("id")).asInteger(), 2);
    int visited = 0;
    for (ds.first(); !ds.eof(); ds.next())
        ++visited;
    EXPECT_EQ(visited, 5);
}

TEST_F(Views, LocateAndLookupSearchTheView)
{
    // The values go with the fields in the same order. Rows 2 and 5 both match, and the first in
    // the view is taken.
    EXPECT_TRUE(ds.locate(QStringLiteral("uf;valor"), {QStringLiteral("SP"), 2.0}));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("id")).asInteger(), 2);
    EXPECT_FALSE(ds.locate(QStringLiteral("nome"), QStringLiteral("RECIFE")));
    // A search that fails leaves the cursor where it was.
    EXPECT_EQ(ds.recNo(), 2);
    EXPECT_TRUE(ds.locate(QStringLiteral("nome"), QStringLiteral("RECIFE"), LocateOption::CaseInsensitive));
    EXPECT_TRUE(ds.locate(QStringLiteral("nome"), QStringLiteral("cam"),
                          LocateOption::CaseInsensitive | LocateOption::PartialKey));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("id")).asInteger(), 5);
    // Text that is no number can't equal an integer field; the answer is false, not an exception.
    EXPECT_FALSE(ds.locate(QStringLiteral("id"), QStringLiteral("x")));
    EXPECT_TRUE(ds.locate(QStringLiteral("valor"), QVariant()));
    // A null key matches the row whose valor is null.
    EXPECT_EQ(ds.fieldByName(QStringLiteral("id")).asInteger(), 4);

    const int before = ds.recNo();
    // lookup() gives a single value for one result field and a list for several, or null when no
    // row matches. Unlike locate() it leaves the cursor alone.
    EXPECT_EQ(ds.lookup(QStringLiteral("id"), {3}, QStringLiteral("nome")), QVariant(QStringLiteral("Bauru")));
    EXPECT_EQ(ds.lookup(QStringLiteral("id"), {3}, QStringLiteral("nome;uf")),
              QVariant(QVariantList{QStringLiteral("Bauru"), QStringLiteral("SP")}));
    EXPECT_TRUE(ds.lookup(QStringLiteral("id"), {99}, QStringLiteral("nome")).isNull());
    EXPECT_EQ(ds.recNo(), before);
}

TEST(DerivedFields, LookupAndCalculatedFieldsFollowTheRecord)
{
    // The list is declared before the data set that points to it, so it is destroyed after it.
    ClientDataSet ufs;
    ufs.addField({.name = QStringLiteral("sigla"), .type = FieldType::String, .size = 2});
    ufs.addField({.name = QStringLiteral("estado"), .type = FieldType::String, .size = 30});
    ufs.createDataSet();
    for (const auto &[sigla, estado] : {std::pair{"SP", "São Paulo"}, std::pair{"PE", "Pernambuco"}}) {
        ufs.append();
        ufs.fieldByName(QStringLiteral("sigla")).setValue(QString::fromUtf8(sigla));
        ufs.fieldByName(QStringLiteral("estado")).setValue(QString::fromUtf8(estado));
        ufs.post();
    }

    ClientDataSet ds;
    // The lookup takes the list, the key field here, the key field there and the field to show: uf
    // is searched in sigla and estado is the result.
    ds.addField({.name = QStringLiteral("LkpEstado"), .type = FieldType::String, .kind = FieldKind::Lookup,
                 .lookup = {&ufs, QStringLiteral("uf"), QStringLiteral("sigla"), QStringLiteral("estado")}});
    ds.addField({.name = QStringLiteral("Rotulo"), .type = FieldType::String, .kind = FieldKind::Calculated});
    // Rotulo can be set inside this handler, where it is worked out; the same call from outside
    // throws further down.
    ds.onCalcFields = [](ClientDataSet &d) {
        d.fieldByName(QStringLiteral("Rotulo"))
            .setValue(d.fieldByName(QStringLiteral("nome")).asString() + QStringLiteral("/")
                      + d.fieldByName(QStringLiteral("uf")).asString());
    };
    fillCities(ds, {{1, QStringLiteral("Recife"), QStringLiteral("PE"), 1.0}});
    EXPECT_EQ(ds.fieldByName(QStringLiteral("LkpEstado")).asString(), QStringLiteral("Pernambuco"));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("Rotulo")).asString(), QStringLiteral("Recife/PE"));
    ds.edit();
    ds.fieldByName(QStringLiteral("uf")).setValue(QStringLiteral("SP"));
    // Both derived fields follow the new uf while the record is still being edited, before post().
    EXPECT_EQ(ds.fieldByName(QStringLiteral("LkpEstado")).asString(), QStringLiteral("São Paulo"));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("Rotulo")).asString(), QStringLiteral("Recife/SP"));
    EXPECT_THROW(ds.fieldByName(QStringLiteral("LkpEstado")).setValue(QStringLiteral("x")), DataSetError);
    EXPECT_THROW(ds.fieldByName(QStringLiteral("Rotulo")).setValue(QStringLiteral("x")), DataSetError);
    ds.post();
    // The lookup list changes: the looked-up text follows.
    ufs.locate(QStringLiteral("sigla"), QStringLiteral("SP"));
    ufs.edit();
    ufs.fieldByName(QStringLiteral("estado")).setValue(QStringLiteral("SP capital"));
    ufs.post();
    EXPECT_EQ(ds.fieldByName(QStringLiteral("LkpEstado")).asString(), QStringLiteral("SP capital"));
}

TEST(Collation, TextSortsInPortugueseAlphabeticalOrder)
{
    ClientDataSet ds;
    // By character codes É and Á would come after Z and capitals before small letters. Here
    // accents and case matter only between words with the same letters, so ACAO and ação stand
    // together before Álvaro.
    fillCities(ds, {{1, QStringLiteral("Zélia")}, {2, QStringLiteral("bruno")}, {3, QStringLiteral("Élcio")},
                    {4, QStringLiteral("Ana")}, {5, QStringLiteral("Álvaro")}, {6, QStringLiteral("ação")},
                    {7, QStringLiteral("ACAO")}});
    const QStringList alphabetical{"ACAO", "ação", "Álvaro", "Ana", "bruno", "Élcio", "Zélia"};
    ds.setIndexFieldNames(QStringLiteral("nome"));
    EXPECT_EQ(column(ds, QStringLiteral("nome")), alphabetical);
    ds.addIndex(QStringLiteral("IdxNome"), QStringLiteral("nome"), IndexOption::CaseInsensitive);
    ds.setIndexName(QStringLiteral("IdxNome"));
    EXPECT_EQ(column(ds, QStringLiteral("nome")), alphabetical);
}

TEST(Collation, ACaseInsensitiveUniqueIndexFoldsAccentedLetters)
{
    ClientDataSet ds;
    // The index is added before the data set has its fields and rows, and must still guard the
    // rows posted later.
    ds.addIndex(QStringLiteral("IdxNome"), QStringLiteral("nome"), IndexOption::CaseInsensitive | IndexOption::Unique);
    fillCities(ds, {{1, QStringLiteral("AÇÃO")}});
    ds.append();
    ds.fieldByName(QStringLiteral("nome")).setValue(QStringLiteral("ação"));
    // Case is folded for accented letters too, so ação repeats AÇÃO. The refused row stays in
    // editing, which lets the next line correct it without a new append().
    EXPECT_THROW(ds.post(), DataSetError);
    ds.fieldByName(QStringLiteral("nome")).setValue(QStringLiteral("acao")); // without accents: another word
    ds.post();
    EXPECT_EQ(ds.recordCount(), 2);
}

TEST_F(Views, AnEmptyTextLiteralStandsForAFieldWithoutText)
{
    ds.first();
    ds.edit();
    // Makes the field null, which the filter must then treat as equal to ''.
    ds.fieldByName(QStringLiteral("uf")).clear();
    ds.post();
    ds.setFiltered(true);
    ds.setFilter(QStringLiteral("uf <> ''"));
    // Row 1 is the one without text, so it is left out here and is the only one found by the
    // opposite filter.
    EXPECT_EQ(column(ds, QStringLiteral("id")), (QStringList{"2", "3", "4", "5"}));
    ds.setFilter(QStringLiteral("uf = ''"));
    EXPECT_EQ(column(ds, QStringLiteral("id")), QStringList{"1"});
}

// An index may speed up a search but must not change its answer: the row found is the first match
// in the view, under the case rule asked for. The view by valor and nome runs 4, 5, 2, 1, 3.
TEST_F(Views, SearchesOnIndexedFieldsFindTheFirstRowOfTheView)
{
    ds.addIndex(QStringLiteral("IdxUf"), QStringLiteral("uf"), IndexOption::CaseInsensitive);
    ds.setIndexFieldNames(QStringLiteral("valor;nome"));
    // Through the active order: the first of the equal keys in the view.
    EXPECT_TRUE(ds.locate(QStringLiteral("valor"), 2.0));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("nome")).asString(), QStringLiteral("Campinas"));
    // findKey() takes its values in the order of the active index fields, here valor and then
    // nome.
    EXPECT_TRUE(ds.findKey({2.0, QStringLiteral("Santos")}));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("id")).asInteger(), 2);
    EXPECT_FALSE(ds.findKey({2.0, QStringLiteral("santos")})); // a field list tells case apart
    // Through a named index that is not the view's order.
    EXPECT_TRUE(ds.locate(QStringLiteral("uf"), QStringLiteral("sp"), LocateOption::CaseInsensitive));
    // Santos has the lower id among the SP rows, but Campinas comes first in this view.
    EXPECT_EQ(ds.fieldByName(QStringLiteral("nome")).asString(), QStringLiteral("Campinas"));
    // IdxUf ignores case, but this search did not ask for that, so 'sp' must not match SP.
    EXPECT_FALSE(ds.locate(QStringLiteral("uf"), QStringLiteral("sp")));
    ds.setFiltered(true);
    // Only recife with 5.0 and Bauru with 9.0 remain, so the first SP row is now Bauru.
    ds.setFilter(QStringLiteral("valor > 2"));
    EXPECT_TRUE(ds.locate(QStringLiteral("uf"), QStringLiteral("SP")));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("nome")).asString(), QStringLiteral("Bauru"));
    ds.setIndexName(QStringLiteral("IdxUf"));
    EXPECT_TRUE(ds.findKey({QStringLiteral("pe")})); // a case-insensitive index does not
    EXPECT_EQ(ds.fieldByName(QStringLiteral("id")).asInteger(), 1);
    ds.setIndexName(QString());
    // Without an active index there are no key fields to compare with, so findKey() throws.
    EXPECT_THROW(ds.findKey({1}), DataSetError);
}
