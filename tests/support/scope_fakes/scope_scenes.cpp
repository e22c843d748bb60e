/*
 * Builds the pictures of the category, table and dish scope screens. Each scene writes language
 * and background into the configuration, fills the state with a small fixed menu, and only then
 * signs in and opens its route. The menu's records refer to each other by id, and the maps of
 * hidden targets use the same ids, so a changed id must be changed in each place.
 */
#include "scope_fakes/scope_scenes.h"

#include "core/router/route_paths.h"

using namespace Qt::StringLiterals;

namespace kdstest {

namespace {

Json scopeSceneMap(const char *text)
{
    return Json::parse(text);
}

// A store's categories, tables and dishes as the cashier sends them, with one of each hidden.
void fillScopeMenu(ShellRig &rig, bool withTables)
{
    // The records go through fromMap, the same conversion for categories, tables and dishes here.
    // C5 has by far the longest name, ten characters against two for the others.
    QList<kds::Category> categories;
    for (const char *c : {R"({"id":"C1","cateName":"热菜","cateCode":"RC"})", R"({"id":"C2","cateName":"凉菜"})",
                          R"({"id":"C3","cateName":"主食"})", R"({"id":"C4","cateName":"饮品"})",
                          R"({"id":"C5","cateName":"海鲜河鲜时令特色菜品"})"})
        categories.append(kds::Category::fromMap(scopeSceneMap(c)));
    rig.state.updateCategoryList(categories);
    // Without tables the empty list is still handed to the state below, so the table screen sees a
    // store that has none.
    QList<kds::StoreTable> tables;
    if (withTables) {
        for (int n = 1; n <= 8; ++n) {
            // The code is padded to two digits but the id is not: n = 3 gives code A03 and id T3.
            // Tables 1 to 5 fall in area R1, 6 to 8 in R2.
            const QString code = u"A%1"_s.arg(n, 2, 10, QLatin1Char('0'));
            tables.append(kds::StoreTable::fromMap(Json{{"id", u"T%1"_s.arg(n)},
                                                        {"tableName", code},
                                                        {"tableCode", code},
                                                        {"areaCode", n <= 5 ? "R1" : "R2"},
                                                        {"areaName", n <= 5 ? "大厅" : "包间"}}));
        }
    }
    rig.state.updateTableList(tables);
    // The columns are spuId, name, category id and timeout, the last as text. Each category id
    // must be one of those listed above.
    const char *const dishes[][4] = {{"S1", "宫保鸡丁", "C1", "20"},
                                     {"S2", "鱼香肉丝", "C1", "15"},
                                     {"S3", "麻婆豆腐", "C1", "12"},
                                     {"S4", "拍黄瓜", "C2", "8"},
                                     {"S5", "米饭", "C3", "5"},
                                     {"S6", "酸梅汤", "C4", "5"},
                                     {"S7", "清蒸东星斑配秘制豉油", "C5", "30"}};
    QList<kds::ItemSku> skus;
    for (const auto &d : dishes)
        skus.append(kds::ItemSku::fromMap(Json{{"spuId", d[0]},
                                               {"itemId", u"I%1"_s.arg(QLatin1String(d[0]))},
                                               {"itemName", d[1]},
                                               {"cateId", d[2]},
                                               {"timeout", d[3]}}));
    rig.state.updateComSkuList(skus);
    // Each map is JSON text keyed by id: category C2, table T3 and dish S2, the dish by its spuId
    // and not its item id. The configuration is read again here, so the language and background
    // set by the scene survive.
    kds::KdsConfig c = rig.config->state();
    c.dwCategoryIsshowMap = u"{\"C2\":1}"_s;
    c.dwTableIsshowMap = u"{\"T3\":1}"_s;
    c.dwSkuIsshowMap = u"{\"S2\":1}"_s;
    rig.config->setState(c);
}

// dark: a kitchen that runs on black (BG_BLACK).
ShellScene scopeScene(const QString &name, const QString &route, bool withTables, bool english, bool dark = false)
{
    // The suffixes keep names unique: scope_table on black in English becomes scope_table_dark_en.
    // The function captures its values by copy, because it runs long after this call has returned.
    return {name + (dark ? u"_dark"_s : QString()) + (english ? u"_en"_s : u"_zh"_s),
            [route, withTables, english, dark](ShellRig &rig, ShellStage &) {
                kds::KdsConfig c = rig.config->state();
                if (english)
                    c.langset = u"en-GB"_s;
                c.bgBlack = dark;
                rig.config->setState(c);
                fillScopeMenu(rig, withTables);
                rig.setAuthenticated(true);
                rig.router->go(route);
                rig.settle();
            }};
}

} // namespace

// Seven scenes in each language make fourteen. The table screen without tables has no version on
// black.
const QList<ShellScene> &scopeScenes()
{
    static const QList<ShellScene> scenes = [] {
        QList<ShellScene> list;
        for (bool english : {false, true}) {
            list.append(scopeScene(u"scope_category"_s, kds::routes::kdsCategorySet, true, english));
            list.append(scopeScene(u"scope_table"_s, kds::routes::kdsTableSlabSet, true, english));
            list.append(scopeScene(u"scope_table_empty"_s, kds::routes::kdsTableSlabSet, false, english));
            list.append(scopeScene(u"scope_dish"_s, kds::routes::kdsSkuItemSet, true, english));
            list.append(scopeScene(u"scope_category"_s, kds::routes::kdsCategorySet, true, english, true));
            list.append(scopeScene(u"scope_table"_s, kds::routes::kdsTableSlabSet, true, english, true));
            list.append(scopeScene(u"scope_dish"_s, kds::routes::kdsSkuItemSet, true, english, true));
        }
        return list;
    }();
    return scenes;
}

} // namespace kdstest
