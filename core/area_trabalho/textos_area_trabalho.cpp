#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhas[] = {
    {"Visualizador", "Viewer", "Visor", "ビューアー"},
    {"Biblioteca deste chat", "This chat's library", "Biblioteca de este chat", "このチャットのライブラリ"},
    {"Terminal embaixo", "Terminal below", "Terminal abajo", "下にターミナル"},
    {"Navegador", "Browser", "Navegador", "ブラウザー"},
    {"em andamento", "in progress", "en curso", "進行中"},
    {"O servidor de linguagem mandou um diagnóstico malformado.", "The language server sent a malformed diagnostic.",
     "El servidor de lenguaje envió un diagnóstico mal formado.", "言語サーバーが不正な診断を送りました。"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
