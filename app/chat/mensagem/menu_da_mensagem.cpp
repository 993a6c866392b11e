#include "app/chat/mensagem/menu_da_mensagem.hpp"

#include <algorithm>

#include "core/markdown/links_no_texto.hpp"
#include "data/preferencias/store.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

std::vector<EntradaDoMenu> entradasDoMenuDaMensagem(MensagemNoMenu mensagem) {
  const auto [ehDoUsuario, temLink, fixada] = mensagem;
  std::vector<EntradaDoMenu> e;
  e.push_back({"edit-copy-symbolic", false, t("Copiar texto"), "copy"});
  if (temLink) e.push_back({"insert-link-symbolic", false, t("Copiar link"), "copy_link"});
  e.push_back({"mail-reply-sender-symbolic", false, t("Citar"), "citar"});
  e.push_back({"list-add-symbolic", false, t("Criar tarefa"), "criar_tarefa"});
  e.push_back({"view-pin-symbolic", false, fixada ? t("Desafixar mensagem") : t("Fixar mensagem"), "fixar_pessoal"});
  if (ehDoUsuario)
    e.push_back({"document-edit-symbolic", false, t("Editar e reenviar"), "edit"});
  else
    e.push_back({"view-refresh-symbolic", false, t("Regenerar resposta"), "regenerate"});
  e.push_back({"user-trash-symbolic", true, t("Apagar mensagem"), "delete"});
  return e;
}

std::vector<std::string> linksDaMensagemPessoal(std::string_view textoPublico) {
  std::vector<std::string> links;
  for (const auto& p : partesComLinks(textoPublico)) {
    if (!p.url || !linkSeguro(*p.url)) continue;
    if (std::find(links.begin(), links.end(), *p.url) == links.end()) links.push_back(*p.url);
  }
  return links;
}

base::Tarefa<void> alternarMensagemFixada(Store& store, std::string conversa, std::string id) {
  auto fixadas = store.mensagensFixadas(conversa);
  if (!fixadas.erase(id)) fixadas.insert(id);
  co_await store.salvarMensagensFixadas(conversa, std::vector<std::string>(fixadas.begin(), fixadas.end()));
}

} // namespace zerezi
