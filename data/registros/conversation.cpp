#include "data/registros/conversation.hpp"

namespace zerezi {

Conversation::Conversation(std::string id, std::string conta_, std::string providerId_, std::string model_,
                           std::string title_, std::int64_t createdAt_, std::int64_t updatedAt_)
    : title(std::move(title_)), providerId(std::move(providerId_)), model(std::move(model_)),
      conta(std::move(conta_)), createdAt(createdAt_), updatedAt(updatedAt_), id_(std::move(id)) {}

const std::vector<std::string>& Conversation::colunas() {
  static const std::vector<std::string> c = {
      "id",         "remote_id",     "title",         "provider_id",     "model",
      "system_prompt", "temperature", "revision",     "pinned",          "sync_state",
      "titulada_ia", "thinking",     "web",           "web_mode",        "vision",
      "zu",         "codigo",        "projeto",       "conta",           "sincroniza",
      "segundo_plano", "origem",     "origem_remota", "conversa_pai_id", "estado_segundo_plano",
      "created_at", "updated_at"};
  return c;
}

Conversation Conversation::fromRow(const Linha& l) {
  auto id = textoDaColuna(l, "id");
  if (!id) throw ErroDeRegistro("conversa sem id");
  auto texto = [&](const char* coluna, const char* padrao = "") {
    return textoDaColuna(l, coluna).value_or(padrao);
  };
  // The list query adds a computed preview; it is checked, not kept.
  (void)textoDaColuna(l, "preview");

  Conversation c(*id, texto("conta"), texto("provider_id"), texto("model"), texto("title"),
                 inteiroDaColuna(l, "created_at").value_or(0), inteiroDaColuna(l, "updated_at").value_or(0));
  c.remoteId = textoDaColuna(l, "remote_id");
  c.systemPrompt = texto("system_prompt");
  c.temperature = realDaColuna(l, "temperature");
  c.revision = inteiroDaColuna(l, "revision").value_or(0);
  c.pinned = booleanoDaColuna(l, "pinned", false);
  c.syncState = texto("sync_state", "local");
  c.tituladaPorIa = booleanoDaColuna(l, "titulada_ia", false);
  c.thinking = texto("thinking", "auto");
  c.web = booleanoDaColuna(l, "web", false);
  c.webMode = formaDeTextoDaColuna(l, "web_mode").value_or("auto");
  c.vision = booleanoDaColuna(l, "vision", true);
  c.zu = booleanoDaColuna(l, "zu", false);
  c.codigo = booleanoDaColuna(l, "codigo", false);
  c.projeto = texto("projeto");
  c.sincroniza = booleanoDaColuna(l, "sincroniza", true);
  c.origem = texto("origem");
  c.origemRemota = texto("origem_remota");
  c.segundoPlano = booleanoDaColuna(l, "segundo_plano", false);
  c.conversaPaiId = texto("conversa_pai_id");
  c.estadoSegundoPlano = texto("estado_segundo_plano");
  return c;
}

Linha Conversation::toRow() const {
  return Linha{
      {"id", id_},
      {"remote_id", valorDeLinha(remoteId)},
      {"title", title},
      {"provider_id", providerId},
      {"model", model},
      {"system_prompt", systemPrompt},
      {"temperature", valorDeLinha(temperature)},
      {"revision", revision},
      {"pinned", valorDeBooleano(pinned)},
      {"sync_state", syncState},
      {"titulada_ia", valorDeBooleano(tituladaPorIa)},
      {"thinking", thinking},
      {"web", valorDeBooleano(web)},
      {"web_mode", webMode},
      {"vision", valorDeBooleano(vision)},
      {"zu", valorDeBooleano(zu)},
      {"codigo", valorDeBooleano(codigo)},
      {"projeto", projeto},
      {"conta", conta},
      {"sincroniza", valorDeBooleano(sincroniza)},
      {"segundo_plano", valorDeBooleano(segundoPlano)},
      {"origem", origem},
      {"origem_remota", origemRemota},
      {"conversa_pai_id", conversaPaiId},
      {"estado_segundo_plano", estadoSegundoPlano},
      {"created_at", createdAt},
      {"updated_at", updatedAt},
  };
}

} // namespace zerezi
