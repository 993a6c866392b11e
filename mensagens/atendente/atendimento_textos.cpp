#include "mensagens/atendente/atendimento_textos.hpp"

namespace zerezi {

namespace atendimento_textos_detalhe {

struct Linha {
  std::string_view pt, en, ja;
};
// One row per Portuguese source, in the order the desk's screens use them.
constexpr Linha kTextos[] = {
    {"Tentar de novo", "Try again", "もう一度試す"},
    {"Parte dos dados não carregou", "Some of the data did not load", "データの一部を読み込めませんでした"},
    {"Entre novamente na sua conta Zerezi.", "Sign in to your Zerezi account again.",
     "Zereziアカウントに再度ログインしてください。"},
    {"Você não tem permissão para esta ação.", "You do not have permission for this action.",
     "この操作を行う権限がありません。"},
    {"Este item não está disponível. Atualize os dados.", "This item is not available. Refresh the data.",
     "この項目は利用できません。データを更新してください。"},
    {"Revise os campos e tente novamente.", "Check the fields and try again.",
     "入力内容を確認して、もう一度お試しください。"},
    {"O limite diário de campanhas foi atingido.", "The daily campaign limit has been reached.",
     "キャンペーンの1日の上限に達しました。"},
    {"O limite desta operação foi atingido. Tente mais tarde.",
     "The limit for this operation has been reached. Try again later.",
     "この操作の上限に達しました。後でもう一度お試しください。"},
    {"Confira o modelo aprovado e o consentimento dos destinatários.",
     "Check the approved template and the recipients’ consent.",
     "承認済みテンプレートと受信者の同意を確認してください。"},
    {"Não foi possível confirmar esta ação. Atualize os dados antes de tentar novamente.",
     "This action could not be confirmed. Refresh the data before trying again.",
     "この操作を確認できませんでした。データを更新してから、もう一度お試しください。"},
    {"Campanha", "Campaign", "キャンペーン"},
    {"Não identificado", "Unidentified", "不明"},
    {"Reabrir", "Reopen", "再開"},
    {"O arquivo deve ter até 5 MB.", "The file must be 5 MB or smaller.", "ファイルは5 MB以下にしてください。"},
    {"Somente arquivos cadastrados aqui podem entrar nas respostas prontas.",
     "Only files registered here can be used in saved replies.",
     "ここに登録したファイルだけを定型返信に使用できます。"},
    {"Retirar do catálogo", "Remove from catalogue", "カタログから削除"},
    {"Cadastrar anexo", "Register attachment", "添付ファイルを登録"},
    {"Empresa e canais", "Company and channels", "会社とチャネル"},
    {"Escolha a equipe que representa esta empresa para reunir seus canais.",
     "Choose the team that represents this company to bring its channels together.",
     "この会社を代表するチームを選んで、チャネルをまとめます。"},
    {"Canais vinculados", "Linked channels", "連携済みのチャネル"},
    {"Vincular empresa", "Link company", "会社を連携"},
    {"Consentimento para campanhas", "Campaign consent", "キャンペーンへの同意"},
    {"Registre somente o consentimento explícito desta pessoa. Uma mensagem recebida não é consentimento.",
     "Record only this person’s explicit consent. Receiving a message does not imply consent.",
     "本人の明示的な同意のみを記録してください。メッセージの受信は同意ではありません。"},
    {"Autorizou campanhas pelo WhatsApp", "Agreed to WhatsApp campaigns", "WhatsAppキャンペーンに同意済み"},
    {"Origem do consentimento", "Source of consent", "同意の取得元"},
    {"Referência da evidência", "Evidence reference", "証跡の参照"},
    {"Use uma referência de auditoria, sem copiar mensagens nem dados sensíveis.",
     "Use an audit reference; do not copy messages or sensitive data.",
     "監査用の参照を使い、メッセージや機密データはコピーしないでください。"},
    {"Registrar consentimento", "Record consent", "同意を記録"},
    {"Revogar consentimento", "Revoke consent", "同意を取り消す"},
    {"Atendimento", "Support", "サポート"},
    {"Respostas prontas", "Saved replies", "定型返信"},
    {"Macros", "Macros", "マクロ"},
    {"Distribuição e SLA", "Routing and SLA", "振り分けとSLA"},
    {"Relatórios", "Reports", "レポート"},
    {"Central de ajuda", "Help centre", "ヘルプセンター"},
    {"Campanhas", "Campaigns", "キャンペーン一覧"},
    {"Etiquetas", "Labels", "ラベル"},
    {"Nova resposta", "New reply", "新しい返信"},
    {"Nova macro", "New macro", "新しいマクロ"},
    {"Nova etiqueta", "New label", "新しいラベル"},
    {"Novo artigo", "New article", "新しい記事"},
    {"Nome", "Name", "名前"},
    {"Atalho", "Shortcut", "ショートカット"},
    {"Texto", "Text", "テキスト"},
    {"Anexos cadastrados", "Registered attachments", "登録済みの添付ファイル"},
    {"IDs de mídia desta caixa, separados por vírgula", "Media IDs of this inbox, separated by commas",
     "この受信箱のメディアID（カンマ区切り）"},
    {"Variáveis: {nome}, {agente}, {empresa}", "Variables: {nome}, {agente}, {empresa}",
     "変数：{nome}、{agente}、{empresa}"},
    {"Salvar", "Save", "保存"},
    {"Cancelar", "Cancel", "キャンセル"},
    {"Atualizar", "Refresh", "更新"},
    {"Cor", "Colour", "色"},
    {"Publicado", "Published", "公開"},
    {"Rascunho", "Draft", "下書き"},
    {"Adicionar ação", "Add action", "アクションを追加"},
    {"Etiquetar", "Label", "ラベルを付ける"},
    {"Atribuir", "Assign", "割り当て"},
    {"Responder", "Reply", "返信"},
    {"Resolver", "Resolve", "解決する"},
    {"Remover ação", "Remove action", "アクションを削除"},
    {"Aplicar macro", "Apply macro", "マクロを適用"},
    {"Aplicar esta sequência?", "Apply this sequence?", "この手順を適用しますか？"},
    {"Executar", "Run", "実行"},
    {"Prioridade", "Priority", "優先度"},
    {"baixa", "Low", "低"},
    {"normal", "Normal", "通常"},
    {"alta", "High", "高"},
    {"urgente", "Urgent", "緊急"},
    {"Adiar", "Snooze", "スヌーズ"},
    {"Até a próxima mensagem", "Until the next message", "次のメッセージまで"},
    {"Em uma hora", "In one hour", "1時間後"},
    {"Amanhã", "Tomorrow", "明日"},
    {"Escolher data e hora", "Choose date and time", "日時を選択"},
    {"Reativar", "Unsnooze", "スヌーズ解除"},
    {"SLA atrasado", "SLA overdue", "SLA超過"},
    {"Conversa adiada", "Conversation snoozed", "保留中の会話"},
    {"Pedir avaliação", "Ask for a rating", "評価を依頼"},
    {"Conversa resolvida", "Conversation resolved", "解決済みの会話"},
    {"Mencionar pessoa", "Mention someone", "メンバーをメンション"},
    {"Nota interna", "Internal note", "社内メモ"},
    {"Fuso horário", "Time zone", "タイムゾーン"},
    {"Horário comercial", "Business hours", "営業時間"},
    {"Dia", "Day", "曜日"},
    {"Início", "Start", "開始"},
    {"Fim", "End", "終了"},
    {"Seg", "Mon", "月"},
    {"Ter", "Tue", "火"},
    {"Qua", "Wed", "水"},
    {"Qui", "Thu", "木"},
    {"Sex", "Fri", "金"},
    {"Sáb", "Sat", "土"},
    {"Dom", "Sun", "日"},
    {"Mensagem fora do horário", "Out-of-hours message", "営業時間外のメッセージ"},
    {"Equipe", "Team", "チーム"},
    {"Adicionar equipe", "Add team", "チームを追加"},
    {"Capacidade", "Capacity", "対応可能数"},
    {"Agentes", "Agents", "担当者"},
    {"Primeira resposta (min)", "First reply (min)", "初回返信（分）"},
    {"Resolução (min)", "Resolution (min)", "解決（分）"},
    {"Pesquisa ao resolver", "Survey on resolution", "解決時のアンケート"},
    {"Limite diário de destinatários", "Daily recipient limit", "1日の受信者上限"},
    {"Volume", "Volume", "件数"},
    {"Primeira resposta", "First reply", "初回返信"},
    {"Resolução", "Resolution", "解決"},
    {"Avaliações", "Ratings", "評価"},
    {"Por agente", "By agent", "担当者別"},
    {"Por canal", "By channel", "チャネル別"},
    {"Por etiqueta", "By label", "ラベル別"},
    {"Últimos 30 dias", "Last 30 days", "過去30日間"},
    {"Sem dados", "No data", "データなし"},
    {"Nenhum item", "No items", "項目はありません"},
    {"Modelo aprovado", "Approved template", "承認済みテンプレート"},
    {"Idioma do modelo", "Template language", "テンプレートの言語"},
    {"Destinatários com opt-in", "Opted-in recipients", "オプトイン済みの受信者"},
    {"Somente WhatsApp, modelos aprovados e consentimento conferido no servidor.",
     "WhatsApp only, with approved templates and consent checked on the server.",
     "WhatsAppのみ。承認済みテンプレートと同意はサーバーで確認されます。"},
    {"Criar campanha", "Create campaign", "キャンペーンを作成"},
    {"Confirmar campanha", "Confirm campaign", "キャンペーンを確定"},
    {"Buscar artigos", "Search articles", "記事を検索"},
    {"Abrir central pública", "Open public help centre", "公開ヘルプセンターを開く"},
    {"Salvo.", "Saved.", "保存しました。"},
    {"Operação concluída.", "Done.", "完了しました。"},
    {"Não foi possível carregar o atendimento.", "Could not load the service desk.",
     "サポートを読み込めませんでした。"},
    {"A conta mudou. Abra novamente.", "The account changed. Open it again.",
     "アカウントが変わりました。もう一度開いてください。"},
    {"Preencha os campos obrigatórios.", "Fill in the required fields.", "必須項目を入力してください。"},
    {"Enviado", "Sent", "送信済み"},
    {"Ignorado", "Skipped", "スキップ"},
    {"Pendente", "Pending", "保留中"},
    {"Incerto", "Uncertain", "不明確"},
    {"Falha", "Failed", "失敗"},
    {"Todas", "All", "すべて"},
    {"Atrasadas", "Overdue", "期限超過"},
    {"Adiadas", "Snoozed", "スヌーズ中"},
    {"Copiar link", "Copy link", "リンクをコピー"},
    {"Anexo", "Attachment", "添付ファイル"},
    {"Usar resposta", "Use reply", "返信を使う"},
    {"Enviar resposta pronta?", "Send saved reply?", "定型返信を送信しますか？"},
    {"A resposta e os anexos serão enviados ao contato.", "The reply and its attachments will be sent to the contact.",
     "返信と添付ファイルが連絡先に送信されます。"},
    {"Agendamento inválido.", "Invalid schedule.", "日時が無効です。"},
    {"Recurso indisponível ou sem permissão.", "Unavailable or not permitted.", "利用できないか、権限がありません。"},
    {"IDs separados por vírgula", "IDs separated by commas", "カンマ区切りのID"},
    {"O atendimento ainda não está ativo nesta caixa.", "The service desk is not active for this inbox yet.",
     "この受信箱ではサポートがまだ有効になっていません。"},
    {"OK", "OK", "OK"},
    {"h", "h", "時"},
    {"min", "min", "分"},
    {"CSAT", "CSAT", "顧客満足度（CSAT）"},
};

int valorHex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

} // namespace atendimento_textos_detalhe

std::string textoAtendimento(std::string_view texto, std::string_view idioma) {
  using atendimento_textos_detalhe::kTextos;
  if (idioma == "en" || idioma == "ja")
    for (const auto& l : kTextos)
      if (l.pt == texto) return std::string(idioma == "en" ? l.en : l.ja);
  return std::string(texto);
}

std::string textoErroAtendimento(std::optional<int> status, std::string_view tipo, std::string_view idioma) {
  std::string_view texto = "Não foi possível confirmar esta ação. Atualize os dados antes de tentar novamente.";
  switch (status.value_or(0)) {
  case 401: texto = "Entre novamente na sua conta Zerezi."; break;
  case 403: texto = "Você não tem permissão para esta ação."; break;
  case 400:
  case 422: texto = "Revise os campos e tente novamente."; break;
  case 404: texto = "Este item não está disponível. Atualize os dados."; break;
  case 413: texto = "O arquivo deve ter até 5 MB."; break;
  case 429:
    texto = tipo == "atendimento_limite_diario" ? "O limite diário de campanhas foi atingido."
                                                : "O limite desta operação foi atingido. Tente mais tarde.";
    break;
  case 409:
    if (tipo == "atendimento_campanha_nao_autorizada")
      texto = "Confira o modelo aprovado e o consentimento dos destinatários.";
    break;
  default: break;
  }
  return textoAtendimento(texto, idioma);
}

std::optional<std::uint32_t> corDeEtiqueta(std::string_view cor) {
  if (cor.size() != 7 || cor[0] != '#') return std::nullopt;
  std::uint32_t r = 0;
  for (std::size_t i = 1; i < 7; ++i) {
    const int v = atendimento_textos_detalhe::valorHex(cor[i]);
    if (v < 0) return std::nullopt;
    r = (r << 4) | static_cast<std::uint32_t>(v);
  }
  return 0xFF000000u | r;
}

} // namespace zerezi
