#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace textos_modelos_whatsapp_detalhe {
constexpr Traducao kLinhas[] = {
    {"Modelos de mensagem", "Message templates", "Plantillas de mensaje", "メッセージテンプレート"},
    {"Novo modelo", "New template", "Nueva plantilla", "新しいテンプレート"},
    {"Fora da janela de 24 horas, a Meta só deixa enviar um modelo aprovado. Crie aqui e envie para aprovação; o "
     "resultado costuma sair em minutos.",
     "Outside the 24-hour window, Meta only lets you send an approved template. Create one here and send it for "
     "approval; the result usually comes within minutes.",
     "Fuera de la ventana de 24 horas, Meta solo deja enviar una plantilla aprobada. Créala aquí y envíala para "
     "aprobación; el resultado suele salir en minutos.",
     "24 時間の枠を過ぎると、Meta は承認済みのテンプレートしか送らせません。ここで作成して承認に送ってください。結果は"
     "たいてい数分で出ます。"},
    {"Nenhum modelo nesta conta ainda.", "No templates in this account yet.", "Aún no hay plantillas en esta cuenta.",
     "このアカウントにはまだテンプレートがありません。"},
    {"Marketing", "Marketing", "Marketing", "マーケティング"},
    {"Motivo da Meta", "Meta's reason", "Motivo de Meta", "Meta の理由"},
    {"Apagar o modelo?", "Delete the template?", "¿Borrar la plantilla?", "テンプレートを削除しますか？"},
    {"O modelo {nome} sai da sua conta na Meta, em todos os idiomas. Não dá para criar outro com o mesmo nome por 4 "
     "semanas.",
     "The template {nome} leaves your Meta account, in every language. You can't create another with the same name "
     "for 4 weeks.",
     "La plantilla {nome} sale de tu cuenta de Meta, en todos los idiomas. No se puede crear otra con el mismo nombre "
     "durante 4 semanas.",
     "テンプレート {nome} はすべての言語で Meta アカウントから削除されます。同じ名前のテンプレートは 4 週間作成できません。"},
    {"Modelo enviado para a aprovação da Meta.", "Template sent for Meta's approval.",
     "Plantilla enviada para la aprobación de Meta.", "テンプレートを Meta の承認に送りました。"},
    {"Nome do modelo", "Template name", "Nombre de la plantilla", "テンプレート名"},
    {"Vai como", "Goes as", "Va como", "登録名"},
    {"Só letras minúsculas, números e _ (ex.: lembrete_pedido).",
     "Only lower-case letters, numbers and _ (e.g. order_reminder).",
     "Solo letras minúsculas, números y _ (ej.: recordatorio_pedido).", "小文字、数字、_ のみ（例: order_reminder）。"},
    {"Categoria", "Category", "Categoría", "カテゴリ"},
    {"Avisos sobre um pedido, conta ou atendimento que a pessoa já tem com você.",
     "Notices about an order, account or service the person already has with you.",
     "Avisos sobre un pedido, cuenta o atención que la persona ya tiene contigo.",
     "相手がすでにあなたと持っている注文、アカウント、対応についてのお知らせ。"},
    {"Ofertas, novidades e convites.", "Offers, news and invitations.", "Ofertas, novedades e invitaciones.",
     "オファー、お知らせ、招待。"},
    {"Cabeçalho (opcional)", "Header (optional)", "Encabezado (opcional)", "ヘッダー（任意）"},
    {"Texto da mensagem", "Message text", "Texto del mensaje", "メッセージ本文"},
    {"Use {{1}}, {{2}}… para o que muda em cada envio (nome, número do pedido).",
     "Use {{1}}, {{2}}… for what changes in each send (name, order number).",
     "Usa {{1}}, {{2}}… para lo que cambia en cada envío (nombre, número de pedido).",
     "送るたびに変わる部分（名前、注文番号）には {{1}}、{{2}}… を使います。"},
    {"Adicionar variável", "Add variable", "Añadir variable", "変数を追加"},
    {"Exemplo para {{n}}", "Example for {{n}}", "Ejemplo para {{n}}", "{{n}} の例"},
    {"Rodapé (opcional)", "Footer (optional)", "Pie (opcional)", "フッター（任意）"},
    {"Enviar para aprovação", "Send for approval", "Enviar para aprobación", "承認に送る"},
};
RegistroDeTabela registro(kLinhas);
} // namespace textos_modelos_whatsapp_detalhe
} // namespace zerezi::textos
