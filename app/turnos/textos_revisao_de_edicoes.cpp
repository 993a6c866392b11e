#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {

constexpr Traducao kLinhasDaRevisao[] = {
    {"Aguarde a resposta terminar antes de revisar alterações.",
     "Wait for the answer to finish before reviewing changes.",
     "Espera a que termine la respuesta antes de revisar los cambios.",
     "変更を確認する前に、応答が終わるのを待ってください。"},
    {"O projeto não está disponível neste aparelho.", "The project is not available on this device.",
     "El proyecto no está disponible en este dispositivo.", "このプロジェクトはこのデバイスでは利用できません。"},
};

RegistroDeTabela registroDaRevisao(kLinhasDaRevisao);

} // namespace
} // namespace zerezi::textos
