#include "app/estado/familias/importacao.hpp"

#include <algorithm>
#include <set>

#include "app/estado/familias/lista_de_conversas.hpp"
#include "app/estado/familias/provedores.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/ouvivel.hpp"
#include "base/texto.hpp"
#include "core/documentos/conversa_de_fora.hpp"
#include "core/documentos/importador.hpp"
#include "data/banco/db.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/content_part.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "data/registros/provider_profile.hpp"

namespace zerezi {

namespace {

bool mesmasMensagens(const std::vector<Message>& guardadas, const ConversaDeFora& c) {
  if (guardadas.size() != c.mensagens.size()) return false;
  for (std::size_t i = 0; i < guardadas.size(); ++i) {
    const auto& [papel, texto] = c.mensagens[i];
    if (guardadas[i].role != papel || guardadas[i].text() != base::aparar(texto)) return false;
  }
  return true;
}

} // namespace

base::Tarefa<std::optional<std::string>> ImportacaoDaBiblioteca::_idDaImportacaoExistente(ConversaDeFora c) {
  auto& s = app();
  const std::string estavel = Importador::idLocal(c.fonteId, c.chaveEstavel);
  auto existe = nucleo(s).db.conversationExists(estavel);
  if (co_await std::move(existe)) co_return estavel;
  const std::string legado = Importador::idLegado(c.arquivo);
  auto existeLegado = nucleo(s).db.conversationExists(legado);
  if (co_await std::move(existeLegado)) co_return legado;
  co_return std::nullopt;
}

base::Tarefa<bool> ImportacaoDaBiblioteca::conversaJaImportada(ConversaDeFora c) {
  auto busca = _idDaImportacaoExistente(std::move(c));
  auto id = co_await std::move(busca);
  co_return id.has_value();
}

base::Tarefa<bool> ImportacaoDaBiblioteca::importarConversa(ConversaDeFora c) {
  auto& s = app();
  auto busca = _idDaImportacaoExistente(c);
  std::optional<std::string> existente = co_await std::move(busca);
  const std::string id = existente ? *existente : Importador::idLocal(c.fonteId, c.chaveEstavel);

  auto lerMensagens = nucleo(s).db.listMessages(id);
  const std::vector<Message> guardadas = co_await std::move(lerMensagens);
  const bool iguais = mesmasMensagens(guardadas, c);
  auto lerConversa = nucleo(s).db.getConversation(id);
  const std::optional<Conversation> guardada = co_await std::move(lerConversa);
  if (iguais && guardada && guardada->title == c.titulo) co_return false;

  const ProviderProfile* ativo = provedoresEMotores(s).activeProvider();
  Conversation conversa(id, sincronizacaoDaConta(s).contaDasConversas(), ativo ? ativo->id() : "",
                        ativo ? ativo->model : "", c.titulo, c.quando, c.quando);
  conversa.systemPrompt.clear();
  conversa.revision = 0;
  conversa.pinned = false;
  conversa.syncState = "local";
  conversa.tituladaPorIa = false;
  conversa.thinking = "auto";
  conversa.web = false;
  conversa.webMode = "auto";
  conversa.vision = true;
  conversa.zu = false;
  conversa.codigo = false;
  conversa.projeto = c.pasta;
  // Imported conversations stay on this computer.
  conversa.sincroniza = false;
  conversa.segundoPlano = false;

  std::vector<Message> mensagens;
  mensagens.reserve(c.mensagens.size());
  for (std::size_t i = 0; i < c.mensagens.size(); ++i) {
    const auto& [papel, texto] = c.mensagens[i];
    const std::int64_t quando = c.quando + static_cast<std::int64_t>(i);
    Message m(id + ":" + std::to_string(i), id, papel, {ContentPart::text(texto)}, quando, quando);
    m.status = "completed";
    m.syncState = "local";
    mensagens.push_back(std::move(m));
  }
  auto escrita = nucleo(s).db.upsertConversation(conversa);
  co_await std::move(escrita);
  auto troca = nucleo(s).db.replaceMessages(id, std::move(mensagens));
  co_await std::move(troca);
  co_return true;
}

base::Tarefa<int> ImportacaoDaBiblioteca::importarVarias(std::vector<ConversaDeFora> lista,
                                                         OpcoesDeImportacao opcoes) {
  auto& s = app();
  const int total = static_cast<int>(lista.size());
  int escritas = 0;
  int feitas = 0;
  for (const auto& c : lista) {
    auto uma = importarConversa(c);
    if (co_await std::move(uma)) ++escritas;
    ++feitas;
    if (opcoes.progresso) opcoes.progresso(feitas, total);
  }

  auto pastas = nucleo(s).store.pastas();
  for (const auto& c : lista) {
    if (c.pasta.empty()) continue;
    if (std::find(pastas.begin(), pastas.end(), c.pasta) == pastas.end()) pastas.push_back(c.pasta);
  }
  auto gravarPastas = nucleo(s).store.setPastas(pastas);
  co_await std::move(gravarPastas);

  if (opcoes.registrarFontes && nucleo(s).store.sincronizarImportacoes()) {
    auto fontes = nucleo(s).store.fontesDeImportacaoSincronizadas();
    for (const auto& c : lista) fontes.insert(c.fonteId);
    auto gravarFontes =
        nucleo(s).store.setFontesDeImportacaoSincronizadas(std::vector<std::string>(fontes.begin(), fontes.end()));
    co_await std::move(gravarFontes);
  }

  if (opcoes.atualizarTela) {
    auto atualizar = listaDeConversas(s).refreshConversations();
    co_await std::move(atualizar);
    nucleo(s).notifyListeners();
  }
  co_return escritas;
}

} // namespace zerezi
