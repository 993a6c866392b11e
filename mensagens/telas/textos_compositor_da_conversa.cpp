// Translations of the inbox composer, its voice notes and the templates sheet.
#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace textos_compositor_da_conversa_detalhe {

constexpr Traducao kLinhas[] = {
    {"A Meta só deixa responder quem escreveu nos últimos 7 dias. Espere a pessoa escrever de novo.",
     "Meta only lets you answer people who wrote in the last 7 days. Wait for the person to write again.",
     "Meta solo permite responder a quien escribió en los últimos 7 días. Espera a que la persona vuelva a escribir.",
     "Meta では過去7日以内にメッセージを送ってきた人にしか返信できません。相手からの連絡をお待ちください。"},
    {"Alguém já está respondendo", "Someone is already answering", "Alguien ya está respondiendo",
     "すでに誰かが返信しています"},
    {"Anexar", "Attach", "Adjuntar", "添付"},
    {"Anexos", "Attachments", "Adjuntos", "添付ファイル"},
    {"Atendente IA", "AI attendant", "Asistente IA", "AI アテンダント"},
    {"Cancelar nota", "Cancel note", "Cancelar nota", "メモをやめる"},
    {"Emoji", "Emoji", "Emoji", "絵文字"},
    {"Enviar modelo aprovado", "Send approved template", "Enviar plantilla aprobada", "承認済みテンプレートを送信"},
    {"Enviar áudio", "Send audio", "Enviar audio", "音声を送信"},
    {"Este modelo tem imagem ou link variável; envie pelo app do WhatsApp.",
     "This template has a variable image or link; send it from the WhatsApp app.",
     "Esta plantilla tiene una imagen o un enlace variable; envíala desde la app de WhatsApp.",
     "このテンプレートには可変の画像またはリンクがあります。WhatsApp アプリから送信してください。"},
    {"Gravar áudio", "Record audio", "Grabar audio", "音声を録音"},
    {"Já passaram 24 horas desde a última mensagem deste contato. Pela regra da Meta, agora só dá para enviar um "
     "modelo aprovado.",
     "It has been 24 hours since this contact's last message. By Meta's rules, only an approved template can be sent "
     "now.",
     "Pasaron 24 horas desde el último mensaje de este contacto. Por la regla de Meta, ahora solo se puede enviar una "
     "plantilla aprobada.",
     "この連絡先の最後のメッセージから24時間が経過しました。Meta のルールにより、今は承認済みテンプレートしか送信"
     "できません。"},
    {"Mencionar pessoa", "Mention someone", "Mencionar a alguien", "メンバーをメンション"},
    {"Modelos aprovados", "Approved templates", "Plantillas aprobadas", "承認済みテンプレート"},
    {"Nenhum modelo aprovado nesta conta. Crie e aprove modelos no Gerenciador do WhatsApp da Meta.",
     "No approved templates on this account. Create and approve templates in Meta's WhatsApp Manager.",
     "No hay plantillas aprobadas en esta cuenta. Crea y aprueba plantillas en el Administrador de WhatsApp de Meta.",
     "このアカウントには承認済みテンプレートがありません。Meta の WhatsApp マネージャーでテンプレートを作成・"
     "承認してください。"},
    {"Ninguém da equipe para mencionar.", "Nobody on the team to mention.", "No hay nadie del equipo para mencionar.",
     "メンションできるチームメンバーがいません。"},
    {"Nota interna: só a sua equipe vê. Não vai para o contato.",
     "Internal note: only your team sees it. It does not go to the contact.",
     "Nota interna: solo tu equipo la ve. No va al contacto.",
     "社内メモ: チームだけが見られます。連絡先には送信されません。"},
    {"Nota para a equipe", "Note for the team", "Nota para el equipo", "チームへのメモ"},
    {"Não consegui gravar o áudio neste aparelho.", "I couldn't record audio on this device.",
     "No pude grabar audio en este dispositivo.", "このデバイスでは音声を録音できませんでした。"},
    {"O anexo passa de 16 MB, o limite da Meta.", "The attachment is over 16 MB, Meta's limit.",
     "El adjunto supera los 16 MB, el límite de Meta.", "添付ファイルが Meta の上限の 16 MB を超えています。"},
    {"O rascunho mudou em outra janela. Seu texto continua neste editor.",
     "The draft changed in another window. Your text stays in this editor.",
     "El borrador cambió en otra ventana. Tu texto sigue en este editor.",
     "下書きが別のウィンドウで変更されました。入力中のテキストはこのエディターに残っています。"},
    {"Preencha todos os campos do modelo.", "Fill in every field of the template.",
     "Completa todos los campos de la plantilla.", "テンプレートのすべての項目を入力してください。"},
    {"Rascunho de", "Draft by", "Borrador de", "下書き:"},
    {"Sugerir resposta", "Suggest a reply", "Sugerir respuesta", "返信を提案"},
    {"Usar e revisar", "Use and review", "Usar y revisar", "使って見直す"},
    {"Você pode ver esta caixa, mas quem compartilhou não liberou responder.",
     "You can see this inbox, but whoever shared it did not allow you to answer.",
     "Puedes ver esta bandeja, pero quien la compartió no te permitió responder.",
     "この受信箱は閲覧できますが、共有した人が返信を許可していません。"},
    {"{nome} está respondendo esta conversa agora. Enviar mesmo assim?",
     "{nome} is answering this conversation now. Send anyway?",
     "{nome} está respondiendo esta conversación ahora. ¿Enviar de todos modos?",
     "{nome} が今この会話に返信しています。それでも送信しますか？"},
};
RegistroDeTabela registro(kLinhas);

} // namespace textos_compositor_da_conversa_detalhe
} // namespace zerezi::textos
