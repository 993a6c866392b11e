// Translations of the report charts.
#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace textos_graficos_detalhe {

constexpr Traducao kLinhas[] = {
    {"Ver tabela", "View table", "Ver tabla", "表で見る"},
    {"Ver gráfico", "View chart", "Ver gráfico", "グラフで見る"},
    {"Sem dados neste período", "No data in this period", "Sin datos en este período", "この期間のデータはありません"},
    {"Gráfico de colunas", "Column chart", "Gráfico de columnas", "縦棒グラフ"},
};
RegistroDeTabela registro(kLinhas);

} // namespace textos_graficos_detalhe
} // namespace zerezi::textos
