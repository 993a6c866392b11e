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
    {"Arquivos estão bloqueados. Libere a porta em Ajustes → Permissões.",
     "Files are blocked. Open the door in Settings → Permissions.",
     "Los archivos están bloqueados. Abre la puerta en Ajustes → Permisos.",
     "ファイルはブロックされています。「設定 → 権限」で許可してください。"},
};

RegistroDeTabela registroDaRevisao(kLinhasDaRevisao);

} // namespace
} // namespace zerezi::textos
