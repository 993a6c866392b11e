#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
// clang-format off
constexpr Traducao kLinhasDoRuntimeOficial[] = {
    {"O Google encerrou o acesso de contas pessoais pelo Gemini CLI. Esta assinatura não pode ser usada como provedor dentro do Zerezi. Contas Enterprise compatíveis continuam funcionando; para uma conta pessoal, use o provedor Gemini por chave de API. O Antigravity é um aplicativo separado e o Google não oferece uma integração oficial dele com o Zerezi.",
     "Google ended access for personal accounts through the Gemini CLI. This subscription cannot be used as a provider inside Zerezi. Compatible Enterprise accounts keep working; for a personal account, use the Gemini provider with an API key. Antigravity is a separate application and Google offers no official integration of it with Zerezi.",
     "Google cerró el acceso de cuentas personales por Gemini CLI. Esta suscripción no puede usarse como proveedor dentro de Zerezi. Las cuentas Enterprise compatibles siguen funcionando; para una cuenta personal, usa el proveedor Gemini con clave de API. Antigravity es una aplicación aparte y Google no ofrece una integración oficial de ella con Zerezi.",
     "Google は Gemini CLI による個人アカウントのアクセスを終了しました。このサブスクリプションは Zerezi 内でプロバイダーとして使えません。対応する Enterprise アカウントは引き続き使えます。個人アカウントでは API キーの Gemini プロバイダーを使ってください。Antigravity は別のアプリで、Google は Zerezi との公式連携を提供していません。"},
    {"A pasta do projeto não existe neste aparelho.", "The project folder does not exist on this device.", "La carpeta del proyecto no existe en este dispositivo.", "プロジェクトフォルダーはこのデバイスにありません。"},
};
// clang-format on
RegistroDeTabela registroDoRuntimeOficial(kLinhasDoRuntimeOficial);
} // namespace
} // namespace zerezi::textos
