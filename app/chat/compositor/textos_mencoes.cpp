#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhas[] = {
    {"Selecione uma conversa.", "Select a conversation.", "Selecciona una conversación.", "会話を選択してください。"},
    {"Não foi possível ler a referência.", "The reference could not be read.", "No se pudo leer la referencia.",
     "参照を読み取れませんでした。"},
    {"As menções de arquivos exigem um projeto neste aparelho.", "File mentions need a project on this device.",
     "Las menciones de archivos requieren un proyecto en este dispositivo.",
     "ファイルのメンションには、このデバイス上のプロジェクトが必要です。"},
    {"Referência fora do projeto.", "Reference outside the project.", "Referencia fuera del proyecto.",
     "プロジェクト外の参照です。"},
    {"Arquivo grande demais para uma menção.", "File too large for a mention.", "Archivo demasiado grande para una mención.",
     "メンションするにはファイルが大きすぎます。"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
