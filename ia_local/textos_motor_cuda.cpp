// Translations of the CUDA build's install texts.
#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {

constexpr Traducao kLinhasDoMotorCuda[] = {
    {"Não consegui instalar a aceleração CUDA: {e}", "Could not install CUDA acceleration: {e}",
     "No pude instalar la aceleración CUDA: {e}", "CUDA アクセラレーションをインストールできませんでした: {e}"},
};
RegistroDeTabela registroDoMotorCuda(kLinhasDoMotorCuda);

} // namespace
} // namespace zerezi::textos
