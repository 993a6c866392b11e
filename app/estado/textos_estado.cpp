// Translations of the application state's own texts.
#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {

constexpr Traducao kLinhas[] = {
    {"A resposta falhou. Toque em tentar de novo.", "The reply failed. Tap try again.",
     "La respuesta falló. Toca en intentar de nuevo.", "応答に失敗しました。「再試行」をタップしてください。"},
    {"O modelo não conseguiu responder desta vez. Tente de novo.", "The model couldn't answer this time. Try again.",
     "El modelo no pudo responder esta vez. Inténtalo de nuevo.", "今回はモデルが応答できませんでした。もう一度お試しください。"},
    {"Este motor ainda não concluiu a homologação Code neste ambiente. Abra Ajustes → Provedores, toque em Testar e conclua as seis provas antes de alterar projetos.",
     "This engine has not yet passed Code certification in this environment. Open Settings → Providers, tap Test and complete the six checks before changing projects.",
     "Este motor aún no completó la homologación Code en este entorno. Abre Ajustes → Proveedores, toca en Probar y completa las seis pruebas antes de modificar proyectos.",
     "このエンジンはこの環境で Code 認定をまだ完了していません。設定 → プロバイダーを開き、「テスト」をタップして、プロジェクトを変更する前に6つのテストを完了してください。"},
    {"A resposta demorou demais e foi encerrada. Tente de novo.", "The reply took too long and was stopped. Try again.",
     "La respuesta tardó demasiado y se detuvo. Inténtalo de nuevo.", "応答に時間がかかりすぎたため終了しました。もう一度お試しください。"},
    {"Sem conexão com o servidor agora. Tente de novo em instantes.", "No connection to the server right now. Try again in a moment.",
     "Sin conexión con el servidor ahora. Inténtalo de nuevo en unos instantes.", "現在サーバーに接続できません。しばらくしてからもう一度お試しください。"},
    {"Não consegui responder agora. Tente de novo; se continuar, fale com o suporte.", "I couldn't answer right now. Try again; if it keeps happening, contact support.",
     "No pude responder ahora. Inténtalo de nuevo; si continúa, contacta con soporte.", "今は応答できませんでした。もう一度お試しください。続く場合はサポートにお問い合わせください。"},
};

RegistroDeTabela registro(kLinhas);

} // namespace
} // namespace zerezi::textos
