#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhas[] = {
    {"Ação de navegador desconhecida.", "Unknown browser action.", "Acción de navegador desconocida.", "不明なブラウザー操作です。"},
    {"Não foi possível agir no navegador: ", "Could not act in the browser: ", "No se pudo actuar en el navegador: ", "ブラウザーで操作できませんでした: "},
    {"nenhuma extensão do navegador está conectada.", "no browser extension is connected.", "no hay ninguna extensión del navegador conectada.", "ブラウザー拡張機能が接続されていません。"},
    {"a extensão recusou a ação.", "the extension refused the action.", "la extensión rechazó la acción.", "拡張機能が操作を拒否しました。"},
    {"Ação concluída.", "Action completed.", "Acción completada.", "操作が完了しました。"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
