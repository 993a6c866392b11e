// Translations of the conversation header's, actions bar's and AI mode's texts.
#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace textos_cabecalho_da_conversa_detalhe {

constexpr Traducao kLinhas[] = {
    {"Com IA", "With AI", "Con IA", "AI対応中"},
    {"Com pessoa", "With a person", "Con una persona", "担当者対応中"},
    {"Aguardando atendimento", "Waiting for service", "Esperando atención", "対応待ち"},
    {"Aberta", "Open", "Abierta", "オープン"},
    {"Atribuída a", "Assigned to", "Asignada a", "担当:"},
    {"Atendente IA nesta conversa", "AI attendant in this conversation", "Asistente IA en esta conversación",
     "この会話のAIアテンダント"},
    {"Eu assumo esta conversa", "I'll take this conversation", "Me encargo de esta conversación", "この会話は私が対応します"},
    {"Resumir conversa", "Summarize conversation", "Resumir conversación", "会話を要約"},
    {"Resumo da conversa", "Conversation summary", "Resumen de la conversación", "会話の要約"},
    {"Sugerir", "Suggest", "Sugerir", "提案"},
    {"Automático", "Automatic", "Automático", "自動"},
    {"Padrão da caixa", "Inbox default", "Predeterminado de la bandeja", "受信箱の既定"},
    {"Segue o que está configurado para a caixa.", "Follows what is set for the inbox.",
     "Sigue lo configurado para la bandeja.", "受信箱の設定に従います。"},
    {"A IA não lê nem responde esta conversa.", "The AI neither reads nor answers this conversation.",
     "La IA no lee ni responde esta conversación.", "AIはこの会話を読まず、返信もしません。"},
    {"A IA escreve um rascunho; você revisa e envia.", "The AI writes a draft; you review and send it.",
     "La IA escribe un borrador; tú lo revisas y lo envías.", "AIが下書きを作成し、あなたが確認して送信します。"},
    {"A IA responde sozinha com as informações do agente e passa para você quando não sabe.",
     "The AI answers on its own with the agent's information and hands over to you when it doesn't know.",
     "La IA responde sola con la información del agente y te la pasa cuando no sabe.",
     "AIがエージェントの情報で自動的に返信し、分からないときはあなたに引き継ぎます。"},
    {"Ações da conversa", "Conversation actions", "Acciones de la conversación", "会話の操作"},
    {"Motivo do encerramento", "Reason for closing", "Motivo del cierre", "終了の理由"},
    {"você", "you", "tú", "あなた"},
    {"Telefone", "Phone", "Teléfono", "電話"},
    {"Cliente", "Customer", "Cliente", "顧客"},
};
RegistroDeTabela registro(kLinhas);

} // namespace textos_cabecalho_da_conversa_detalhe
} // namespace zerezi::textos
