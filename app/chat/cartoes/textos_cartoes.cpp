#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhas[] = {
    {"Usando", "Using", "Usando", "使用中"},
    {"ferramenta", "tool", "herramienta", "ツール"},
    {"ferramentas", "tools", "herramientas", "ツール"},
    {"falha", "failure", "fallo", "件の失敗"},
    {"falhas", "failures", "fallos", "件の失敗"},
    {"Editou 1 arquivo", "Edited 1 file", "Editó 1 archivo", "1 個のファイルを編集"},
    {"Editou", "Edited", "Editó", "編集:"},
    {"arquivos", "files", "archivos", "個のファイル"},
    {"Recolher arquivos", "Collapse files", "Contraer archivos", "ファイルを折りたたむ"},
    {"Mostrar mais", "Show", "Mostrar", "さらに表示:"},
    {"Revisar", "Review", "Revisar", "レビュー"},
    {"Recolher", "Collapse", "Contraer", "折りたたむ"},
    {"Área temporária do Zerezi", "Zerezi temporary area", "Área temporal de Zerezi", "Zerezi の一時領域"},
    {"Projeto", "Project", "Proyecto", "プロジェクト"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
