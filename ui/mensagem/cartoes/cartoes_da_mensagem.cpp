#include "ui/mensagem/cartoes/caixas.hpp"
#include "ui/mensagem/cartoes/cartoes_da_mensagem.hpp"

#include <gtk/gtk.h>

#include <functional>
#include <map>
#include <memory>

#include <nlohmann/json.hpp>

#include "app/chat/cartoes/cartoes_da_resposta.hpp"
#include "app/chat/cartoes/entrega_da_tarefa.hpp"
#include "app/chat/cartoes/passos_do_plano.hpp"
#include "app/chat/mensagem/resposta_intercalada.hpp"
#include "app/estado/familias/area_de_trabalho.hpp"
#include "app/estado/familias/lista_de_conversas.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/familias/trabalho_em_segundo_plano.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "app/turnos/mensagens/revisao_de_edicoes.hpp"
#include "core/projetos/projetos.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "data/registros/web_source.hpp"
#include "textos/idioma.hpp"
#include "ui/avisos_na_tela/aviso_no_topo.hpp"
#include "ui/mensagem/cartoes/acoes_da_entrega.hpp"
#include "ui/mensagem/cartoes/cartao_de_edicoes.hpp"
#include "ui/mensagem/cartoes/cartao_de_ferramentas.hpp"
#include "ui/mensagem/cartoes/cartao_de_plano.hpp"
#include "ui/mensagem/cartoes/cartao_de_tarefa.hpp"
#include "ui/mensagem/cartoes/conflitos_do_desfazer.hpp"
#include "ui/mensagem/cartoes/escopo_da_sanfona.hpp"
#include "ui/mensagem/cartoes/estilo_dos_cartoes.hpp"
#include "ui/mensagem/corpo/texto_assentado.hpp"
#include "ui/mensagem/resposta_visual.hpp"
#include "ui/revisao_de_codigo/publico/revisao_da_resposta.hpp"

namespace zerezi {
namespace {

// Another message in the same box starts from nothing.
bool mesmaMensagem(GtkWidget* caixa, const std::string& id) {
  const char* atual = static_cast<const char*>(g_object_get_data(G_OBJECT(caixa), "mensagem"));
  if (atual && id == atual) return true;
  limparCaixa(caixa);
  g_object_set_data_full(G_OBJECT(caixa), "mensagem", g_strdup(id.c_str()), g_free);
  return false;
}

GtkWidget* filhoChamado(GtkWidget* caixa, const char* nome) {
  for (GtkWidget* w : filhosDaCaixa(caixa))
    if (std::string(gtk_widget_get_name(w)) == nome) return w;
  return nullptr;
}

// The card's resume: the turn runs on by itself; a refusal is shown.
base::Tarefa<void> continuarTarefaDoCartao(AppState* estado, std::string conversa, std::string id) {
  auto retomar = trabalhoEmSegundoPlano(*estado).retomarTarefa(conversa, id, {.aguardarConclusao = false});
  if (co_await std::move(retomar)) co_return;
  if (auto recusa = trabalhoEmSegundoPlano(*estado).recusaDaRetomada(conversa))
    avisarNoTopo(AvisoNoTopo{.texto = recusa->motivo});
}

base::Tarefa<void> cancelarRetomadaDoCartao(AppState* estado, std::string conversa, std::string id) {
  auto cancelar = trabalhoEmSegundoPlano(*estado).cancelarRetomada(conversa, id);
  co_await std::move(cancelar);
}

} // namespace

namespace {

// The pieces a body keeps between updates, by key; the tail and the live
// group are kept too but updated in place.
struct PecasGuardadas {
  const Store* store = nullptr;
  std::string mensagem;
  std::map<std::string, GtkWidget*> porChave;
};

// Settled pieces are drawn without their own reveal and without a save
// while the answer still streams.
// A piece after the start counts its prose blocks from its own first line;
// the save adds the matching blocks of the text before it.
EntradasDaResposta entradasDoTrecho(const EntradasDaResposta& base, std::string texto, std::string identidade,
                                    bool transmitindo, std::string_view antes) {
  EntradasDaResposta r = base;
  r.texto = std::move(texto);
  r.identidade = std::move(identidade);
  r.transmitindo = transmitindo;
  if (r.aoSalvarTextoEditavel && !antes.empty()) {
    auto anterior = std::make_shared<const std::string>(antes);
    r.aoSalvarTextoEditavel = [salvar = base.aoSalvarTextoEditavel, anterior](std::string velho, std::string novo,
                                                                               int ocorrencia) {
      const int antesDele = resposta::blocosIguaisAntes(velho, *anterior);
      return salvar(std::move(velho), std::move(novo), ocorrencia + antesDele);
    };
  }
  return r;
}

} // namespace

GtkWidget* CorpoIntercalado(const Store& store) {
  instalarEstiloDosCartoes();
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(caixa, "corpo-intercalado");
  auto* g = new PecasGuardadas;
  g->store = &store;
  g_object_set_data_full(G_OBJECT(caixa), "pecas", g, [](gpointer d) { delete static_cast<PecasGuardadas*>(d); });
  return caixa;
}

void atualizarCorpoIntercalado(GtkWidget* caixa, const EntradasDosCartoes& e, const EntradasDaResposta& base,
                               std::string_view texto) {
  auto* g = static_cast<PecasGuardadas*>(g_object_get_data(G_OBJECT(caixa), "pecas"));
  if (!g || !e.mensagem) return;
  const Message& m = *e.mensagem;
  if (g->mensagem != m.id()) {
    limparCaixa(caixa);
    g->porChave.clear();
    g->mensagem = m.id();
  }
  const auto blocos = cartoes::blocosDeAcoesIntercaladas(m.acoes, e.emCurso, e.tamanhoDoTexto);
  const auto pecas = resposta::pecasDaResposta(texto, blocos);
  std::string fontes;
  for (const auto& f : base.fontes) fontes += f.toJson().dump();
  const std::string assinatura =
      resposta::assinaturaDoContexto({.escuro = base.escuro,
                                      .densidade = base.compacto ? "compact" : "comfortable",
                                      .estiloDosLinks = base.linksComoEtiqueta ? "tag" : "subtle",
                                      .assentada = !base.transmitindo,
                                      .fontes = fontes});
  std::map<std::string, GtkWidget*> usados;
  int lugar = 0;
  // Each piece sits in a box named by its identity key, holding the view.
  auto colocar = [&](const std::string& chave, GtkWidget* w) {
    if (!gtk_widget_get_parent(w)) gtk_box_pack_start(GTK_BOX(caixa), w, FALSE, FALSE, 0);
    gtk_box_reorder_child(GTK_BOX(caixa), w, lugar++);
    gtk_widget_show(w);
    usados[chave] = w;
  };
  auto embrulhar = [](const std::string& nome, GtkWidget* vista) {
    GtkWidget* w = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_box_pack_start(GTK_BOX(w), vista, FALSE, FALSE, 0);
    g_object_set_data(G_OBJECT(w), "peca", vista);
    gtk_widget_show_all(w);
    gtk_widget_set_name(w, nome.c_str());
    return w;
  };
  auto vistaDe = [](GtkWidget* w) { return static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(w), "peca")); };
  auto guardado = [&](const std::string& chave) -> GtkWidget* {
    auto it = g->porChave.find(chave);
    return it == g->porChave.end() ? nullptr : it->second;
  };
  for (const auto& p : pecas) {
    const std::string_view trecho = texto.substr(p.inicio, p.fim - p.inicio);
    if (p.tipo == resposta::PecaDaResposta::Tipo::texto) {
      const std::string chave = resposta::chaveDoTrecho(texto, p, assinatura);
      GtkWidget* w = guardado(chave);
      if (!w) {
        const std::string lugarDoTrecho = std::to_string(p.inicio) + "-" + std::to_string(p.fim);
        w = embrulhar("texto-" + lugarDoTrecho,
                      RespostaTransmitida(entradasDoTrecho(base, std::string(trecho),
                                                           m.id() + ":trecho:" + std::to_string(p.inicio) + ":" +
                                                               std::to_string(p.fim),
                                                           false, texto.substr(0, p.inicio))));
      }
      colocar(chave, w);
    } else if (p.tipo == resposta::PecaDaResposta::Tipo::cauda) {
      // Without groups the whole text is the one tail, under the answer's own identity.
      const std::string identidade = blocos.empty() ? m.id() + ":resposta" : m.id() + ":cauda:" + std::to_string(p.inicio);
      const std::string chave = "cauda|" + identidade;
      GtkWidget* w = guardado(chave);
      if (w)
        atualizarRespostaTransmitida(vistaDe(w),
                                     entradasDoTrecho(base, {}, identidade, base.transmitindo, texto.substr(0, p.inicio)),
                                     trecho);
      else
        w = embrulhar(blocos.empty() ? "texto-resposta" : "texto-cauda-" + std::to_string(p.inicio),
                      RespostaTransmitida(entradasDoTrecho(base, std::string(trecho), identidade, base.transmitindo,
                                                           texto.substr(0, p.inicio))));
      colocar(chave, w);
    } else {
      const auto& b = blocos[p.grupo];
      const bool vivo = p.grupo + 1 == blocos.size() || !b.emCurso.empty();
      EntradasDaSanfonaIntercalada entradas{&b.acoes, b.emCurso, b.emCurso.empty() ? std::nullopt : e.escrevendo};
      // The live group is kept as one widget and brought up to date, so its
      // open state and counters do not start over on every delta.
      const std::string chave = vivo ? "vivo|" + std::to_string(p.grupo) : resposta::chaveDoGrupo(b, p.grupo, assinatura);
      GtkWidget* w = guardado(chave);
      if (w && vivo) {
        if (GtkWidget* s = filhoChamado(vistaDe(w), "sanfona-intercalada-de-acoes"))
          atualizarSanfonaIntercaladaDeAcoes(s, entradas);
      } else if (!w) {
        w = embrulhar("ferramentas-" + std::to_string(p.grupo),
                      EscopoDaSanfona(escopoDaSanfona(m.id(), p.grupo), SanfonaIntercaladaDeAcoes(*g->store, entradas)));
      }
      colocar(chave, w);
    }
  }
  for (const auto& [chave, w] : g->porChave)
    if (!usados.count(chave)) gtk_widget_destroy(w);
  g->porChave = std::move(usados);
  gtk_widget_set_visible(caixa, !pecas.empty());
}

GtkWidget* SanfonaDeAcoes() {
  instalarEstiloDosCartoes();
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(caixa, "sanfona-de-acoes");
  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  gtk_widget_set_name(coluna, "blocos-de-execucao");
  gtk_widget_set_margin_start(coluna, 12);
  gtk_widget_set_margin_end(coluna, 12);
  gtk_widget_set_margin_bottom(coluna, 8);
  gtk_box_pack_start(GTK_BOX(caixa), coluna, FALSE, FALSE, 0);
  gtk_widget_show(coluna);
  g_object_set_data(G_OBJECT(caixa), "coluna", coluna);
  return caixa;
}

namespace {

// The conversation's project, when it names one this device knows.
std::vector<std::string> textosDe(const nlohmann::ordered_json& j, const char* chave) {
  std::vector<std::string> r;
  if (j.contains(chave) && j[chave].is_array())
    for (const auto& v : j[chave])
      if (v.is_string()) r.push_back(v.get<std::string>());
  return r;
}

// The nine review operations bound to this answer, with the checkpoint's
// changed files; none when the answer has no checkpoint.
std::optional<EntradasDaRevisaoDeCodigo> revisaoDaResposta(AppState* estado, const Message& m) {
  if (!estado || !m.execucao) return std::nullopt;
  const auto j = m.execucao->toJson();
  if (!j.contains("checkpoint")) return std::nullopt;
  const auto turno = CheckpointDoTurno::fromJson(j["checkpoint"]);
  if (!turno) return std::nullopt;
  EntradasDaRevisaoDeCodigo e;
  for (const auto& a : turno->arquivos)
    if (a.foiAlterado()) e.arquivos.push_back(a);
  e.acoes = m.acoes;
  e.criterios = textosDe(j, "criterios");
  e.evidencias = textosDe(j, "evidencias");
  e.pendencias = textosDe(j, "pendencias");
  e.etapa = m.execucao->etapaEfetiva();
  e.operacoes = operacoesDaRevisaoDaResposta(*estado, m.conversationId, m.id());
  return e;
}

std::optional<Projeto> projetoDe(AppState* estado, const Message& m) {
  if (!estado) return std::nullopt;
  const Conversation* conversa = nullptr;
  if (nucleo(*estado).current && nucleo(*estado).current->id() == m.conversationId)
    conversa = &*nucleo(*estado).current;
  for (const auto& c : listaDeConversas(*estado).conversations)
    if (!conversa && c.id() == m.conversationId) conversa = &c;
  if (!conversa || conversa->projeto.empty()) return std::nullopt;
  return Projetos::instance().porNome(conversa->projeto);
}

// The card named `nome` kept at place `lugar` of the column, made anew when
// `criar` is given and there is none, dropped when `criar` is empty.
GtkWidget* noLugar(GtkWidget* coluna, const char* nome, int lugar, const std::function<GtkWidget*()>& criar) {
  GtkWidget* w = filhoChamado(coluna, nome);
  if (!criar) {
    if (w) gtk_widget_destroy(w);
    return nullptr;
  }
  if (!w) {
    w = criar();
    gtk_box_pack_start(GTK_BOX(coluna), w, FALSE, FALSE, 0);
  }
  gtk_box_reorder_child(GTK_BOX(coluna), w, lugar);
  return w;
}

} // namespace

void atualizarSanfonaDeAcoes(GtkWidget* caixa, const EntradasDosCartoes& e) {
  if (!e.mensagem) return;
  const Message& m = *e.mensagem;
  GtkWidget* coluna = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(caixa), "coluna"));
  mesmaMensagem(coluna, m.id());
  gtk_widget_set_name(caixa, ("acoes-" + m.id()).c_str());

  std::vector<AcaoDaIa> edicoes;
  for (const auto& a : m.acoes)
    if (chat_page::acaoEhEdicaoDeArquivo(a)) edicoes.push_back(a);
  const bool temSanfona = m.execucao || !edicoes.empty();
  gtk_widget_set_visible(caixa, temSanfona);
  if (!temSanfona) {
    limparCaixa(coluna);
    return;
  }
  int lugar = 0;

  // The plan card is made anew when its steps change: it keeps no state.
  const auto passos = cartoes::doUltimoPlano(m.acoes);
  std::string assinaturaDoPlano;
  if (passos)
    for (const auto& p : *passos) assinaturaDoPlano += p.estado + '\x1F' + p.texto + '\x1E';
  if (GtkWidget* antigo = filhoChamado(coluna, "cartao-de-plano")) {
    const char* a = static_cast<const char*>(g_object_get_data(G_OBJECT(antigo), "assinatura"));
    if (!a || assinaturaDoPlano != a) gtk_widget_destroy(antigo);
  }
  if (GtkWidget* plano = noLugar(coluna, "cartao-de-plano", lugar,
                                 passos ? std::function<GtkWidget*()>([&] { return CartaoDePlano(*passos); }) : nullptr)) {
    g_object_set_data_full(G_OBJECT(plano), "assinatura", g_strdup(assinaturaDoPlano.c_str()), g_free);
    ++lugar;
  }

  EntradasDoCartaoDeTarefa tarefa;
  if (m.execucao) {
    tarefa.execucao = &*m.execucao;
    tarefa.acoes = &m.acoes;
    tarefa.identidade = m.id() + "#tarefa";
    tarefa.transmitindo = e.transmitindo;
    tarefa.souAdmin = e.estado && sincronizacaoDaConta(*e.estado).souAdmin();
    // Offered once the turn is over; the person is asked about any file
    // that changed after it.
    if (e.estado && !e.transmitindo) {
      AppState* estado = e.estado;
      tarefa.operacoes.aoDesfazer = [estado, caixa, conversa = m.conversationId, id = m.id()] {
        return desfazerPerguntandoConflitos(caixa, [estado, conversa, id](EscolhasDoDesfazer escolhas) {
          return desfazerTurno(*estado, conversa, id, {.escolhas = std::move(escolhas)});
        });
      };
      if (temAreaIsoladaLocal(*estado, m.id()))
        tarefa.operacoes.aoAbrirAreaIsolada = [estado, id = m.id()] {
          abrirAreaIsoladaLocal(*estado, id, cartoes::lancarDesanexado);
        };
      if (m.execucao->podeRetomar()) {
        tarefa.operacoes.aoContinuar = [estado, conversa = m.conversationId, id = m.id()] {
          base::disparar(continuarTarefaDoCartao(estado, conversa, id), "retomar a tarefa");
        };
        tarefa.operacoes.aoCancelarRetomada = [estado, conversa = m.conversationId, id = m.id()] {
          return cancelarRetomadaDoCartao(estado, conversa, id);
        };
      }
    }
  }
  GtkWidget* cartao = filhoChamado(coluna, "cartao-tarefa-slim");
  if (cartao && m.execucao) atualizarCartaoDeTarefa(cartao, tarefa);
  if (noLugar(coluna, "cartao-tarefa-slim", lugar,
              m.execucao ? std::function<GtkWidget*()>([&] { return CartaoDeTarefa(tarefa); }) : nullptr))
    ++lugar;

  const auto projeto = projetoDe(e.estado, m);
  const auto entrega = cartoes::EntregaDaTarefa::resolver(m.acoes, m.execucao ? &*m.execucao : nullptr,
                                                          projeto ? &*projeto : nullptr, &chat_page::acaoEhEdicaoDeArquivo);
  // Made anew only when what it offers changed, so an action under way
  // keeps its row.
  const bool temEntrega = entrega && (entrega->pastaLocal || entrega->previa);
  const std::string assinaturaDaEntrega =
      temEntrega ? entrega->projeto.caminho + '\x1F' + (entrega->pastaLocal ? "1" : "0") + entrega->previa.value_or("")
                 : std::string();
  if (GtkWidget* antiga = filhoChamado(coluna, "acoes-pos-conclusao")) {
    const char* a = static_cast<const char*>(g_object_get_data(G_OBJECT(antiga), "assinatura"));
    if (!a || assinaturaDaEntrega != a) gtk_widget_destroy(antiga);
  }
  if (GtkWidget* linha = noLugar(coluna, "acoes-pos-conclusao", lugar,
                                 temEntrega ? std::function<GtkWidget*()>([&] { return AcoesDaEntrega(*entrega, nullptr); })
                                            : nullptr)) {
    g_object_set_data_full(G_OBJECT(linha), "assinatura", g_strdup(assinaturaDaEntrega.c_str()), g_free);
    ++lugar;
  }

  GtkWidget* edicoesAtuais = filhoChamado(coluna, "cartao-de-edicoes");
  EntradasDoCartaoDeEdicoes entradas{&edicoes, m.id() + "#arquivos", revisaoDaResposta(e.estado, m)};
  if (edicoesAtuais && !edicoes.empty()) atualizarCartaoDeEdicoes(edicoesAtuais, entradas);
  noLugar(coluna, "cartao-de-edicoes", lugar,
          edicoes.empty() ? nullptr : std::function<GtkWidget*()>([&] { return CartaoDeEdicoes(entradas); }));
}

} // namespace zerezi
