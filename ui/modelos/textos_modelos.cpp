#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhas[] = {
    {"Modelos", "Models", "Modelos", "モデル"},
    {" modelos", " models", " modelos", " 件のモデル"},
    {"Filtrar modelo", "Filter models", "Filtrar modelo", "モデルを絞り込む"},
    {"Atualizar lista", "Refresh list", "Actualizar lista", "リストを更新"},
    {"Buscar", "Fetch", "Buscar", "取得"},
    {"Mostrar só os escolhidos", "Show only the chosen ones", "Mostrar solo los elegidos", "選択したものだけ表示"},
    {"Mostrar todos", "Show all", "Mostrar todos", "すべて表示"},
    {"desligado", "off", "apagado", "停止中"},
    {"crédito", "credit", "crédito", "クレジット"},
    {"selecionado", "selected", "seleccionado", "選択済み"},
    {"não selecionado", "not selected", "no seleccionado", "未選択"},
    {"Esse motor está desligado no servidor.", "This engine is off on the server.",
     "Este motor está apagado en el servidor.", "このエンジンはサーバーで停止しています。"},
    {"Gerenciar provedores", "Manage providers", "Administrar proveedores", "プロバイダーを管理"},
    {"Restaurar padrão", "Restore default", "Restaurar predeterminado", "既定に戻す"},
    {"automático", "automatic", "automático", "自動"},
    {"o modelo decide", "the model decides", "el modelo decide", "モデルが判断"},
    {"off", "off", "off", "オフ"},
    {"responde direto, o mais rápido", "answers straight away, the fastest", "responde directo, lo más rápido",
     "すぐに回答、最速"},
    {"mínimo", "minimal", "mínimo", "最小"},
    {"quase sem pensar, bem rápido", "barely thinking, very fast", "casi sin pensar, muy rápido",
     "ほとんど考えず、とても速い"},
    {"pouco", "low", "poco", "少し"},
    {"mais rápido", "faster", "más rápido", "より速い"},
    {"médio", "medium", "medio", "中"},
    {"equilíbrio entre rapidez e cuidado", "a balance of speed and care", "equilibrio entre rapidez y cuidado",
     "速さと丁寧さのバランス"},
    {"bastante", "high", "bastante", "多め"},
    {"pensa mais antes de responder", "thinks more before answering", "piensa más antes de responder",
     "回答前によく考える"},
    {"muito", "very high", "mucho", "とても多い"},
    {"pensa bem mais, mais lento", "thinks much more, slower", "piensa mucho más, más lento",
     "さらによく考える、より遅い"},
    {"ao máximo", "maximum", "al máximo", "最大"},
    {"o mais profundo e o mais lento", "the deepest and the slowest", "lo más profundo y lo más lento",
     "最も深く、最も遅い"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
