// Translations of the report charts.
#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace textos_graficos_detalhe {

constexpr Traducao kLinhas[] = {
    {"Ver tabela", "View table", "Ver tabla", "表で見る"},
    {"Ver gráfico", "View chart", "Ver gráfico", "グラフで見る"},
    {"Sem dados neste período", "No data in this period", "Sin datos en este período", "この期間のデータはありません"},
    {"Gráfico", "Chart", "Gráfico", "グラフ"},
    {"colunas", "columns", "columnas", "列"},
    {"Data", "Date", "Fecha", "日付"},
    {"novo no período", "new in the period", "nuevo en el período", "期間内の新規"},
    {"vs. anterior", "vs. previous", "vs. anterior", "前期比"},
    {"período anterior", "previous period", "período anterior", "前期間"},
};
RegistroDeTabela registro(kLinhas);

} // namespace textos_graficos_detalhe
} // namespace zerezi::textos
