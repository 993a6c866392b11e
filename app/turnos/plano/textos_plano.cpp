#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {

constexpr Traducao kLinhas[] = {
    {"Modo Plano está disponível em conversas individuais com ferramentas locais.",
     "Plan mode is available in individual conversations with local tools.",
     "El modo Plan está disponible en conversaciones individuales con herramientas locales.",
     "プランモードはローカルツールを使う個別の会話で利用できます。"},
    {"O Plano deste cliente por SSH ainda não tem uma ponte interna de leitura autenticada. Use uma API ou IA local.",
     "Planning with this client over SSH does not have an authenticated internal read bridge yet. Use an API or local AI.",
     "El Plan de este cliente por SSH aún no tiene un puente interno de lectura autenticado. Usa una API o IA local.",
     "このクライアントの SSH 経由のプランには、認証された内部読み取りブリッジがまだありません。API かローカル AI を使ってください。"},
    {"O Plano com a assinatura Claude Code ainda não tem isolamento de políticas gerenciadas auditado. Use uma API ou IA local.",
     "Planning with the Claude Code subscription does not have audited managed-policy isolation yet. Use an API or local AI.",
     "El Plan con la suscripción de Claude Code aún no tiene aislamiento de políticas gestionadas auditado. Usa una API o IA local.",
     "Claude Code のサブスクリプションでのプランには、監査済みの管理ポリシー分離がまだありません。API かローカル AI を使ってください。"},
    {"Este sistema ainda não tem isolamento de leitura auditado para o Plano deste cliente.",
     "This system does not have audited read isolation for this client's Plan yet.",
     "Este sistema aún no tiene aislamiento de lectura auditado para el Plan de este cliente.",
     "このシステムには、このクライアントのプラン用の監査済み読み取り分離がまだありません。"},
    {"Este cliente oficial ainda não oferece investigação com isolamento de leitura verificável no Zerezi. Escolha outro provedor para criar o plano; a execução só começa após sua aprovação.",
     "This official client does not offer investigation with verifiable read isolation in Zerezi yet. Choose another provider to create the plan; execution only starts after your approval.",
     "Este cliente oficial aún no ofrece investigación con aislamiento de lectura verificable en Zerezi. Elige otro proveedor para crear el plan; la ejecución solo empieza tras tu aprobación.",
     "この公式クライアントは、Zerezi で検証可能な読み取り分離による調査にまだ対応していません。プランの作成には別のプロバイダーを選んでください。実行は承認後にのみ始まります。"},
    {"Para planejar com segurança, escolha um modelo por API ou a IA local.",
     "To plan safely, choose an API model or the local AI.",
     "Para planificar con seguridad, elige un modelo por API o la IA local.",
     "安全にプランを作るには、API のモデルかローカル AI を選んでください。"},
    {"Espere a conversa terminar antes de aprovar.", "Wait for the conversation to finish before approving.",
     "Espera a que la conversación termine antes de aprobar.", "承認する前に会話が終わるのを待ってください。"},
    {"Este plano não está disponível para aprovação.", "This plan is not available for approval.",
     "Este plan no está disponible para aprobación.", "このプランは承認できません。"},
    {"Execute o plano aprovado abaixo:", "Carry out the approved plan below:", "Ejecuta el plan aprobado a continuación:",
     "以下の承認済みプランを実行してください:"},
    {"O plano excedeu 32 mil caracteres. Peça uma versão mais curta.",
     "The plan exceeded 32 thousand characters. Ask for a shorter version.",
     "El plan superó los 32 mil caracteres. Pide una versión más corta.",
     "プランが 3 万 2 千文字を超えました。短いバージョンを依頼してください。"},
    {"Não consegui atualizar o relatório. Tente novamente.", "I couldn't update the report. Try again.",
     "No pude actualizar el informe. Inténtalo de nuevo.", "レポートを更新できませんでした。もう一度お試しください。"},
    {"Não foi possível sincronizar agora", "Could not sync right now", "No se pudo sincronizar ahora",
     "今は同期できませんでした"},
};

RegistroDeTabela registro(kLinhas);

} // namespace
} // namespace zerezi::textos
