#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhas[] = {
    {"A conta mudou durante a conexão. Conecte novamente.", "The account changed during the connection. Connect again.",
     "La cuenta cambió durante la conexión. Conéctate de nuevo.", "接続中にアカウントが変わりました。もう一度接続してください。"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
