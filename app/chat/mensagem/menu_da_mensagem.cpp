#include "app/chat/mensagem/menu_da_mensagem.hpp"

#include <algorithm>

#include "app/estado/app_state.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/texto.hpp"
#include "core/markdown/links_no_texto.hpp"
#include "data/banco/db.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "llm/ciclo/contexto_interno.hpp"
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

std::string citacaoDaMensagem(const Message& mensagem) {
  const std::string publico = textoPublicoDoModelo(mensagem.text());
  std::string r;
  std::size_t inicio = 0;
  while (true) {
    const std::size_t fim = publico.find('\n', inicio);
    r += "> ";
    r.append(publico, inicio, fim == std::string::npos ? std::string::npos : fim - inicio);
    if (fim == std::string::npos) break;
    r += '\n';
    inicio = fim + 1;
  }
  return r + "\n\n";
}

std::optional<std::string> textoDaTarefa(std::string_view digitado) {
  const std::string tarefa = base::aparar(std::string(digitado));
  if (tarefa.empty()) return std::nullopt;
  return std::string(t("Execute a tarefa a seguir:")) + "\n\n" + tarefa;
}

void RevisaoDasMensagensFixadas::subir() {
  ++valor_;
  notifyListeners();
}

RevisaoDasMensagensFixadas& revisaoDasMensagensFixadas() {
  static RevisaoDasMensagensFixadas r;
  return r;
}

GuardaDasFixadas GuardaDasFixadas::de(Store& store) {
  return {&store, store.chaveDoDonoDasTarefas(), store.geracaoDaConta()};
}

bool GuardaDasFixadas::vale() const {
  return store && store->geracaoDaConta() == geracao && store->chaveDoDonoDasTarefas() == dono;
}

bool conversaAlheia(const AppState& estado, const Conversation& conversa) {
  const std::string dona = base::minusculas(base::aparar(conversa.conta));
  return !dona.empty() && dona != base::minusculas(sincronizacaoDaConta(estado).contaDasConversas());
}

bool podeFixar(const Message& mensagem) { return mensagem.role == "user" || mensagem.role == "assistant"; }

base::Tarefa<bool> alternarMensagemFixada(AppState& estado, std::string conversa, std::string id) {
  Store& store = nucleo(estado).store;
  const auto guarda = GuardaDasFixadas::de(store);
  auto ler = nucleo(estado).db.getConversation(conversa);
  const auto lida = co_await std::move(ler);
  if (!lida || conversaAlheia(estado, *lida) || !guarda.vale()) co_return false;
  auto listar = nucleo(estado).db.listMessages(conversa);
  const auto mensagens = co_await std::move(listar);
  if (!guarda.vale()) co_return false;
  const bool existe = std::any_of(mensagens.begin(), mensagens.end(), [&](const Message& m) {
    return m.id() == id && m.conversationId == conversa && podeFixar(m);
  });
  if (!existe) co_return false;
  auto fixadas = store.mensagensFixadas(conversa);
  if (!fixadas.erase(id)) fixadas.insert(id);
  auto salvar = store.salvarMensagensFixadas(conversa, std::vector<std::string>(fixadas.begin(), fixadas.end()));
  co_await std::move(salvar);
  revisaoDasMensagensFixadas().subir();
  co_return true;
}

} // namespace zerezi
