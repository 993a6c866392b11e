#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhas[] = {
    {"Na conversa", "In chat", "En el chat", "会話で"},
    {"Baixar e tocar", "Download and play", "Descargar y reproducir", "ダウンロードして再生"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
