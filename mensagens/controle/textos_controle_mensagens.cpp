// Translations of the conversation controller's and the AI attendant's texts.
#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace textos_controle_mensagens_detalhe {

constexpr Traducao kLinhas[] = {
    {"O envio foi aceito. Confira o histórico antes de enviar novamente.",
     "The message was accepted. Check the history before sending it again.",
     "El envío fue aceptado. Revisa el historial antes de enviarlo de nuevo.",
     "送信は受け付けられました。もう一度送る前に履歴を確認してください。"},
    {"Este canal não permite anexos.", "This channel does not allow attachments.",
     "Este canal no permite archivos adjuntos.", "このチャネルでは添付ファイルを送れません。"},
    {"A IA não tinha a informação", "The AI did not have the information", "La IA no tenía la información",
     "AI が情報を持っていませんでした"},
    {"O cliente pediu uma pessoa", "The customer asked for a person", "El cliente pidió una persona",
     "お客様が担当者を希望しました"},
    {"Reclamação ou assunto sensível", "Complaint or sensitive subject", "Queja o asunto delicado",
     "苦情またはデリケートな話題"},
    {"Uma regra do agente mandou passar", "An agent rule handed it over", "Una regla del agente indicó pasarla",
     "エージェントのルールで引き継がれました"},
    {"Mensagem sem texto (áudio, foto…)", "Message without text (audio, photo…)", "Mensaje sin texto (audio, foto…)",
     "テキストのないメッセージ（音声、写真…）"},
    {"Fora da janela de resposta da plataforma", "Outside the platform's reply window",
     "Fuera de la ventana de respuesta de la plataforma", "プラットフォームの返信期間外です"},
    {"O limite de uso da IA acabou", "The AI usage limit ran out", "Se acabó el límite de uso de la IA",
     "AI の利用上限に達しました"},
    {"A IA não respondeu", "The AI did not answer", "La IA no respondió", "AI が応答しませんでした"},
    {"Alguém da equipe assumiu", "Someone on the team took over", "Alguien del equipo se hizo cargo",
     "チームの誰かが引き継ぎました"},
    {"Muitas mensagens de uma vez: a IA pausou", "Too many messages at once: the AI paused",
     "Demasiados mensajes a la vez: la IA se pausó", "一度にメッセージが多すぎるため AI が一時停止しました"},
};
RegistroDeTabela registro(kLinhas);

} // namespace textos_controle_mensagens_detalhe
} // namespace zerezi::textos
