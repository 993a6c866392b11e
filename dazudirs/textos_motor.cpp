#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace textos_motor_detalhe {
constexpr Traducao kLinhasDoMotor[] = {
    {"Sem conexão com a sua conta. Tente novamente.", "No connection to your account. Try again.",
     "Sin conexión con tu cuenta. Inténtalo de nuevo.", "アカウントに接続できません。もう一度お試しください。"},
    {"Esta Dazudir mudou em outro aparelho. Atualize e tente de novo.",
     "This Dazudir changed on another device. Refresh and try again.",
     "Esta Dazudir cambió en otro dispositivo. Actualiza e inténtalo de nuevo.",
     "このDazudirは別のデバイスで変更されました。更新してもう一度お試しください。"},
};
RegistroDeTabela registroDoMotor(kLinhasDoMotor);
} // namespace textos_motor_detalhe
} // namespace zerezi::textos
