#include "ui/moldura/acoes_da_lateral/menu_conversa.hpp"

#include <gtk/gtk.h>

#include <exception>
#include <memory>
#include <stdexcept>

#include "app/ambiente/espera.hpp"
#include "app/biblioteca/operacoes_privado.hpp"
#include "app/estado/familias/lista_de_conversas.hpp"
#include "app/estado/familias/operacoes_da_biblioteca.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "app/pastas/opcoes_da_conversa.hpp"
#include "base/objeto_g.hpp"
#include "core/area_trabalho/area_trabalho.hpp"
#include "data/banco/db.hpp"
#include "data/registros/conversation.hpp"
#include "sync/zu_registros.hpp"
#include "textos/idioma.hpp"
#include "ui/arquivos_da_midia/arquivos_da_midia_ui.hpp"
#include "ui/moldura/acoes_da_lateral/acoes_da_lateral.hpp"
#include "ui/moldura/acoes_da_lateral/mover_para_pasta.hpp"

namespace zerezi::acoes {

namespace {

using Vivo = base::ObjetoG<GtkWidget>;
using biblioteca::GuardaDaConta;

struct EscolhaDoArquivo {
  std::optional<std::string> caminho;
  ambiente_detalhe::Evento fim;
};

base::Tarefa<std::optional<std::string>> ondeSalvar(GtkWidget* origem, std::string sugestao) {
  auto e = std::make_shared<EscolhaDoArquivo>();
  std::weak_ptr<EscolhaDoArquivo> fraca = e;
  escolhaDeOndeSalvar()(origem, std::move(sugestao), [fraca](std::optional<std::string> r) {
    if (auto e = fraca.lock()) {
      e->caminho = std::move(r);
      e->fim.disparar();
    }
  });
  co_await e->fim;
  co_return e->caminho;
}

// Written whole; the mode keeps the file from ever being a program.
void gravar(const std::string& caminho, const std::string& texto) {
  GError* erro = nullptr;
  if (!g_file_set_contents_full(caminho.c_str(), texto.data(), static_cast<gssize>(texto.size()),
                                G_FILE_SET_CONTENTS_CONSISTENT, 0644, &erro)) {
    std::string motivo = erro ? erro->message : "";
    g_clear_error(&erro);
    throw std::runtime_error(motivo);
  }
}

base::Tarefa<void> renomear(AppState& estado, GtkWidget* origem, std::string id, std::string titulo,
                            GuardaDaConta guarda) {
  PedidoDeTexto pedido{.nome = "dialogo-renomear-conversa", .titulo = t("Renomear conversa"), .valor = titulo,
                       .confirmar = t("Salvar")};
  auto dialogo = pedirTexto(origem, std::move(pedido));
  auto texto = co_await std::move(dialogo);
  if (!texto || !guarda.vale()) co_return;
  auto renomear = operacoesDaBiblioteca(estado).renameConversation(id, *texto);
  co_await std::move(renomear);
}

base::Tarefa<void> apagar(AppState& estado, GtkWidget* origem, Vivo lateral, std::string id, GuardaDaConta guarda) {
  auto leitura = nucleo(estado).db.getConversation(id);
  auto lida = co_await std::move(leitura);
  if (!lida || !guarda.vale() || !aindaNaTela(lateral.get())) co_return;
  const bool nuvem = lida->sincroniza;
  std::vector<BotaoDoDialogo> botoes = {{.rotulo = nuvem ? t("Apagar em todos os aparelhos") : t("Apagar"),
                                         .resposta = "apagar",
                                         .preenchido = true,
                                         .perigo = true}};
  const std::string texto =
      nuvem ? t("Esta conversa está sincronizada. Ao apagar, ela será removida da sua conta e dos outros aparelhos para não voltar na próxima sincronização.")
            : t("Isso remove as mensagens deste aparelho.");
  auto pergunta = perguntar(origem, "dialogo-apagar-conversa", t("Apagar conversa?"), texto, std::move(botoes));
  auto r = co_await std::move(pergunta);
  if (!r || !guarda.vale()) co_return;
  OpcoesDeExclusao opcoes{.noServidor = nuvem};
  auto exclusao = operacoesDaBiblioteca(estado).deleteConversation(id, opcoes);
  const bool ok = co_await std::move(exclusao);
  if (ok) {
    AreaTrabalho::instance().descartar(id);
    co_return;
  }
  if (aindaNaTela(lateral.get()))
    avisar(origem, nucleo(estado).erro && !nucleo(estado).erro->empty() ? *nucleo(estado).erro
                                                         : std::string(t("Não foi possível apagar a conversa.")));
}

} // namespace

base::Tarefa<void> exportarConversa(AppState& estado, GtkWidget* origem, std::string id) {
  Vivo vivo = Vivo::referenciar(origem);
  const auto guarda = GuardaDaConta::de(estado);
  try {
    auto leitura = nucleo(estado).db.getConversation(id);
    auto lida = co_await std::move(leitura);
    if (!lida) throw std::runtime_error("conversa sumiu");
    auto leituraDasMensagens = nucleo(estado).db.listMessages(id);
    auto mensagens = co_await std::move(leituraDasMensagens);
    if (!guarda.vale() || !aindaNaTela(vivo.get())) co_return;
    const std::string texto = pastas::markdownDaConversa(lida->title, mensagens);
    auto destino = ondeSalvar(origem, "zerezi-conversa.md");
    auto caminho = co_await std::move(destino);
    if (!caminho || !guarda.vale()) co_return;
    auto escrever = [caminho = *caminho, texto] { gravar(caminho, texto); };
    co_await base::emTrabalhador(std::move(escrever));
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception&) {
    if (aindaNaTela(vivo.get())) avisar(origem, t("Não foi possível concluir esta ação. Tente de novo."));
  }
}

base::Tarefa<void> menuDaConversa(AppState& estado, GtkWidget* linha, std::string id, LugarDoMenu lugar) {
  Vivo vivoLinha = Vivo::referenciar(linha);
  Vivo lateral = Vivo::referenciar(lateralDe(linha));
  const auto guarda = GuardaDaConta::de(estado);
  auto valendo = [&] { return guarda.vale() && aindaNaTela(lateral.get()); };
  auto leitura = nucleo(estado).db.getConversation(id);
  auto lida = co_await std::move(leitura);
  if (!lida || !valendo() || !biblioteca::pertence(*lida, sincronizacaoDaConta(estado).contaDasConversas())) co_return;

  pastas::EntradaDaLateral e{.fixada = lida->pinned,
                             .comConta = sincronizacaoDaConta(estado).conta.has_value(),
                             .comEmail = sincronizacaoDaConta(estado).conta &&
                                         !sincronizacaoDaConta(estado).conta->email.empty(),
                             .sincroniza = sincroniza(estado, id)};
  auto opcoes = pastas::opcoesDaConversaNaLateral(e);
  if (!GanchosDasAcoes::instance().adicionarPessoas)
    std::erase_if(opcoes, [](const pastas::OpcaoDoMenu& o) { return o.valor == "pessoas"; });
  auto menu = escolherNoMenu(aindaNaTela(linha) ? linha : lateral.get(), std::move(opcoes), lugar,
                                       "menu-conversa-item-");
  auto valor = co_await std::move(menu);
  if (!valor || !valendo()) co_return;
  GtkWidget* origem = lateral.get();
  const std::string& v = *valor;
  if (v == "pessoas") {
    for (const auto& c : listaDeConversas(estado).conversations) {
      if (c.id() == id) {
        GanchosDasAcoes::instance().adicionarPessoas(origem, c);
        break;
      }
    }
  } else if (v == "lado") {
    if (!nucleo(estado).current || nucleo(estado).current->id() != id) AreaTrabalho::instance().abrirNoMosaico(id);
  } else if (v == "arquivar") {
    auto arquivar = operacoesDaBiblioteca(estado).definirConversaArquivada(id, true);
    co_await std::move(arquivar);
  } else if (v == "exportar") {
    auto exportar = exportarConversa(estado, origem, id);
    co_await std::move(exportar);
  } else if (v == "pin") {
    auto fixar = operacoesDaBiblioteca(estado).togglePin(id);
    co_await std::move(fixar);
  } else if (v == "pasta") {
    auto mover = moverParaPasta(estado, origem, id);
    co_await std::move(mover);
  } else if (v == "nuvem") {
    auto nuvem = alternarNuvem(estado, origem, id);
    co_await std::move(nuvem);
  } else if (v == "rename") {
    auto renomeacao = renomear(estado, origem, id, tituloDaConversa(lida->title), guarda);
    co_await std::move(renomeacao);
  } else if (v == "delete") {
    auto exclusao = apagar(estado, origem, std::move(lateral), id, guarda);
    co_await std::move(exclusao);
  }
}

} // namespace zerezi::acoes
