// Translations of the usage report page.
#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace textos_relatorio_uso_detalhe {

constexpr Traducao kLinhas[] = {
    {"Países, cidades, modos e aparelhos que mais usam o Zerezi. Só somas — nenhuma linha identifica uma conta.",
     "Countries, cities, modes and devices that use Zerezi the most. Sums only — no row identifies an account.",
     "Países, ciudades, modos y dispositivos que más usan Zerezi. Solo sumas — ninguna fila identifica una cuenta.",
     "Zerezi を最もよく使う国、都市、モード、デバイス。合計のみで、どの行もアカウントを特定しません。"},
    {"Período…", "Period…", "Período…", "期間…"},
    {"Não foi possível carregar o relatório", "Couldn't load the report", "No se pudo cargar el informe",
     "レポートを読み込めませんでした"},
    {"Contas ativas", "Active accounts", "Cuentas activas", "アクティブなアカウント"},
    {"Sessões", "Sessions", "Sesiones", "セッション"},
    {"aparelho por dia", "device per day", "dispositivo por día", "1日あたりのデバイス"},
    {"Respostas", "Answers", "Respuestas", "回答"},
    {"pedidos à IA", "requests to the AI", "solicitudes a la IA", "AIへのリクエスト"},
    {"entrada + saída", "input + output", "entrada + salida", "入力 + 出力"},
    {"Países", "Countries", "Países", "国"},
    {"Cidades", "Cities", "Ciudades", "都市"},
    {"Localização aproximada pelo IP, sem guardar o IP.", "Approximate location from the IP, without storing the IP.",
     "Ubicación aproximada por la IP, sin guardar la IP.", "IPから推定した位置情報です。IPは保存しません。"},
    {"Sem dados no período.", "No data in this period.", "Sin datos en el período.", "この期間のデータはありません。"},
    {"conta", "account", "cuenta", "アカウント"},
    {"Cidade desconhecida", "Unknown city", "Ciudad desconocida", "不明な都市"},
};
RegistroDeTabela registro(kLinhas);

} // namespace textos_relatorio_uso_detalhe
} // namespace zerezi::textos
