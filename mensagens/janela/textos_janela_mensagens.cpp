#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhas[] = {
    {"Não foi possível abrir a janela de Mensagens.", "Could not open the Messages window.",
     "No se pudo abrir la ventana de Mensajes.", "メッセージウィンドウを開けませんでした。"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
