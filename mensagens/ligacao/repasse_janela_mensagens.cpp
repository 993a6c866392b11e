#include "mensagens/ligacao/repasse_janela_mensagens.hpp"

#include <glib.h>

#include "mensagens/estado/banco_mensagens.hpp"
#include "mensagens/estado/envio_do_site.hpp"
#include "mensagens/ligacao/codec_janela_conversa.hpp"
#include "sync/primitivas_cripto.hpp"

namespace zerezi {

struct RelayPaiConversaMensagens::Upload {
  std::string uploadcap;
  std::string nome;
  std::string mime;
  std::string legenda;
  std::size_t total = 0;
  bool voz = false;
  std::chrono::steady_clock::time_point expira;
  std::string bytes;
  std::int64_t proximo = 0;
};

struct RelayPaiConversaMensagens::Midia {
  std::string mensagemId;
  std::string bytes;
  std::string sha256;
};

namespace repasse_janela_detalhe {

constexpr auto kValidadeDoUpload = std::chrono::seconds(120);

using Recusado = ComandoJanelaMensagensRecusado;
using C = CodigoJanelaMensagens;

bool papelDeEscrita(const std::optional<ContaMensageiro>& conta) {
  if (!conta) return false;
  const auto p = conta->papel();
  return p == "dono" || p == "administrar" || p == "responder";
}

std::string txt(const JsonJanela& a, const char* k, std::string padrao = {}) {
  const auto it = a.find(k);
  if (it == a.end() || it->is_null()) return padrao;
  return it->get<std::string>();
}

std::int64_t num(const JsonJanela& a, const char* k, std::int64_t padrao = 0) {
  const auto it = a.find(k);
  if (it == a.end() || it->is_null()) return padrao;
  return it->get<std::int64_t>();
}

bool flag(const JsonJanela& a, const char* k, bool padrao = false) {
  const auto it = a.find(k);
  if (it == a.end() || it->is_null()) return padrao;
  return it->get<bool>();
}

std::vector<std::string> lista(const JsonJanela& a, const char* k) {
  const auto it = a.find(k);
  if (it == a.end() || it->is_null()) return {};
  return it->get<std::vector<std::string>>();
}

// A random version-4 UUID from the system's secure generator.
std::string uuid4() {
  std::string b = primitivas::aleatorios(16);
  b[6] = static_cast<char>((static_cast<unsigned char>(b[6]) & 0x0F) | 0x40);
  b[8] = static_cast<char>((static_cast<unsigned char>(b[8]) & 0x3F) | 0x80);
  const std::string h = primitivas::hex(b);
  return h.substr(0, 8) + "-" + h.substr(8, 4) + "-" + h.substr(12, 4) + "-" + h.substr(16, 4) + "-" + h.substr(20);
}

// The server holds the relay weakly: a command arriving after the relay is
// gone is refused as a revoked session.
base::Tarefa<JsonJanela> executarFraco(std::weak_ptr<RelayPaiConversaMensagens> fraco, ComandoJanelaMensagens c,
                                       JsonJanela a) {
  auto forte = fraco.lock();
  if (!forte) throw Recusado(C::sessaoRevogada);
  auto t = forte->executar(c, std::move(a));
  co_return co_await std::move(t);
}

base::Tarefa<void> aguardar(std::shared_ptr<RelayPaiConversaMensagens> self, base::Sinal* pronto) {
  if (!pronto->disparado()) co_await pronto->esperar();
  (void)self;
}

} // namespace repasse_janela_detalhe

using namespace repasse_janela_detalhe;

JsonJanela limitarResultadoJanela(JsonJanela valor) {
  if (jsonCanonicoJanelaMensagens(valor).size() > kMaiorResultadoDoRepasse) throw Recusado(C::tamanho);
  return valor;
}

RelayPaiConversaMensagens::RelayPaiConversaMensagens(Valida valida, JsonJanela aparencia,
                                                     ControleConversaMensagens& local, Relogio relogio)
    : validaDoAbridor_(std::move(valida)), aparencia_(std::move(aparencia)), local_(local), alvo_(local.alvo()),
      relogio_(std::move(relogio)) {}

RelayPaiConversaMensagens::~RelayPaiConversaMensagens() {
  if (ouvinte_) local_.removerOuvinte(ouvinte_);
  if (temporizador_) g_source_remove(temporizador_);
  if (servidor_) servidor_->revogar();
}

base::Tarefa<std::shared_ptr<RelayPaiConversaMensagens>>
RelayPaiConversaMensagens::abrir(Valida valida, JsonJanela aparencia, ControleConversaMensagens& local,
                                 Relogio relogio) {
  std::shared_ptr<RelayPaiConversaMensagens> r(
      new RelayPaiConversaMensagens(std::move(valida), std::move(aparencia), local, std::move(relogio)));
  r->_conferir();
  std::weak_ptr<RelayPaiConversaMensagens> fraco = r;
  r->servidor_ = ServidorJanelaMensagens::abrir(
      [fraco] {
        auto s = fraco.lock();
        return s && s->valida();
      },
      [fraco] {
        auto s = fraco.lock();
        if (!s) return false;
        s->_podarUpload();
        return s->upload_ != nullptr;
      },
      [fraco](ComandoJanelaMensagens c, JsonJanela a) { return executarFraco(fraco, c, std::move(a)); });
  r->ouvinte_ = local.adicionarOuvinte([fraco] {
    if (auto s = fraco.lock()) s->_mudou();
  });
  if (!r->valida()) {
    auto t = r->revogar();
    co_await std::move(t);
    throw Recusado(C::sessaoRevogada);
  }
  co_return r;
}

const ConfiguracaoLigacaoJanela& RelayPaiConversaMensagens::configuracao() const { return servidor_->configuracao(); }

std::chrono::steady_clock::time_point RelayPaiConversaMensagens::_agora() const {
  return relogio_ ? relogio_() : std::chrono::steady_clock::now();
}

bool RelayPaiConversaMensagens::emAtividade() {
  _podarUpload();
  if (emCurso_ > 0 || upload_) return true;
  return servidor_ && servidor_->emAtividade();
}

bool RelayPaiConversaMensagens::valida() {
  if (revogado_) return false;
  try {
    if (!validaDoAbridor_ || !validaDoAbridor_()) return false;
    if (!local_.atual()) return false;
    if (!(local_.alvo() == alvo_)) return false;
    const auto conta = local_.conta();
    if (!conta || conta->id() != alvo_.caixaId) return false;
    return conta->canal() == alvo_.canal();
  } catch (...) {
    return false;
  }
}

void RelayPaiConversaMensagens::_conferir(bool escrita) {
  if (!valida()) throw Recusado(C::sessaoRevogada);
  if (escrita && !papelDeEscrita(local_.conta())) {
    _limparUpload();
    throw Recusado(C::autorizacao);
  }
}

void RelayPaiConversaMensagens::_mudou() {
  ++revisao_;
  midia_.reset();
  std::optional<ContaMensageiro> conta;
  try {
    conta = local_.conta();
  } catch (...) {
  }
  if (!papelDeEscrita(conta)) _limparUpload();
  if (!valida()) base::disparar(revogar(), "[janela-mensagens] revogar");
}

void RelayPaiConversaMensagens::_podarUpload() {
  if (upload_ && _agora() >= upload_->expira) _limparUpload();
}

void RelayPaiConversaMensagens::_limparUpload() {
  if (temporizador_) g_source_remove(temporizador_);
  temporizador_ = 0;
  upload_.reset();
}

RelayPaiConversaMensagens::Upload& RelayPaiConversaMensagens::_pegarUpload(const std::string& uploadcap) {
  _conferir(true);
  _podarUpload();
  if (!upload_ || upload_->uploadcap != uploadcap) throw Recusado(C::consumida);
  return *upload_;
}

base::Tarefa<JsonJanela> RelayPaiConversaMensagens::executar(ComandoJanelaMensagens comando, JsonJanela argumentos) {
  auto self = shared_from_this();
  _conferir();
  ++emCurso_;
  if (!drenado_) drenado_ = std::make_unique<base::Sinal>();
  struct Saida {
    RelayPaiConversaMensagens* r;
    ~Saida() {
      if (--r->emCurso_ == 0 && r->drenado_) {
        r->drenado_->disparar();
        r->drenado_.reset();
      }
    }
  } saida{this};
  std::exception_ptr falha;
  try {
    auto t = _rodar(comando, argumentos);
    co_return co_await std::move(t);
  } catch (const ConflitoRascunhoConversa&) {
    falha = std::make_exception_ptr(Recusado(C::conflito));
  } catch (const IntencaoConversaConsumida&) {
    falha = std::make_exception_ptr(ComandoJanelaMensagensConsumido());
  } catch (const IntencaoSiteJaGuardada&) {
    falha = std::make_exception_ptr(IntencaoConversaIncerta());
  } catch (const ErroProtocoloJanelaMensagens&) {
    falha = std::current_exception();
  } catch (const std::invalid_argument&) {
    falha = std::make_exception_ptr(Recusado(C::protocolo));
  } catch (const std::out_of_range&) {
    falha = std::make_exception_ptr(Recusado(C::protocolo));
  } catch (...) {
    falha = std::current_exception();
  }
  std::rethrow_exception(falha);
}

base::Tarefa<JsonJanela> RelayPaiConversaMensagens::_rodar(ComandoJanelaMensagens comando, const JsonJanela& a) {
  using K = ComandoJanelaMensagens;
  auto& l = local_;
  // Rows without a value check validity again once the local call is done.
  const auto nulo = [this]() -> JsonJanela {
    _conferir();
    return nullptr;
  };
  switch (comando) {
  case K::ler: {
    auto t = _snapshot(static_cast<int>(num(a, "limite", 80)), num(a, "antes", 0));
    co_return co_await std::move(t);
  }
  case K::abrir: {
    auto t = l.abrir();
    co_await std::move(t);
    co_return nulo();
  }
  case K::fechar: l.fechar(); co_return nulo();
  case K::atualizarCaixa: {
    auto t = l.atualizarCaixa();
    co_await std::move(t);
    co_return nulo();
  }
  case K::registrarFalhaRascunho: {
    auto t = l.registrarFalhaRascunho();
    co_await std::move(t);
    co_return nulo();
  }
  case K::guardarRascunho: {
    auto t = l.guardarRascunho(txt(a, "texto"), txt(a, "textoEsperado"));
    const bool ok = co_await std::move(t);
    co_return JsonJanela(ok);
  }
  case K::fixar: {
    auto t = l.fixar(txt(a, "mensagemId"));
    co_await std::move(t);
    co_return nulo();
  }
  case K::descartarSugestao: {
    auto t = l.descartarSugestao();
    co_await std::move(t);
    co_return nulo();
  }
  case K::digitando: l.digitando(flag(a, "ativo"), txt(a, "estado", "digitando"), txt(a, "ultima")); co_return nulo();
  case K::pararDigitacao: l.pararDigitacao(); co_return nulo();
  case K::reagir: {
    auto t = l.reagir(txt(a, "mensagemId"), txt(a, "emoji"));
    co_await std::move(t);
    co_return nulo();
  }
  case K::destinosEncaminhamento: {
    auto t = l.destinosEncaminhamento(txt(a, "mensagemId"));
    const auto destinos = co_await std::move(t);
    JsonJanela r = JsonJanela::array();
    for (const auto& d : destinos) r.push_back({{"capacidade", d.capacidade}, {"nome", d.nome}, {"origem", d.origem}});
    co_return r;
  }
  case K::encaminhar: {
    auto t = l.encaminhar(txt(a, "mensagemId"), txt(a, "capacidade"));
    const auto e = co_await std::move(t);
    co_return CodecJanelaConversa::envio(e);
  }
  case K::sugerir: {
    auto t = l.sugerir();
    const auto s = co_await std::move(t);
    co_return JsonJanela(s);
  }
  case K::resumir: {
    auto t = l.resumir();
    const auto s = co_await std::move(t);
    co_return JsonJanela(s);
  }
  case K::pessoasAtribuicao: {
    auto t = l.pessoasAtribuicao();
    const auto pessoas = co_await std::move(t);
    JsonJanela r = JsonJanela::array();
    for (const auto& p : pessoas) r.push_back({{"capacidade", p.capacidade}, {"nome", p.nome}, {"souEu", p.souEu}});
    co_return r;
  }
  case K::atribuir: {
    auto t = l.atribuir(txt(a, "capacidade"));
    co_await std::move(t);
    co_return nulo();
  }
  case K::definirModo: {
    const auto modo = modoIaDeNome(txt(a, "modo"));
    if (!modo) throw Recusado(C::protocolo);
    auto t = l.definirModo(*modo);
    const auto r = co_await std::move(t);
    co_return r ? JsonJanela(*r) : JsonJanela(nullptr);
  }
  case K::etiquetar: {
    auto t = l.etiquetar(lista(a, "etiquetas"));
    co_await std::move(t);
    co_return nulo();
  }
  case K::assumir: {
    auto t = l.assumir();
    co_await std::move(t);
    co_return nulo();
  }
  case K::devolver: {
    auto t = l.devolver();
    co_await std::move(t);
    co_return nulo();
  }
  case K::lerEstadoSite: {
    auto t = l.lerEstadoSite();
    co_await std::move(t);
    co_return nulo();
  }
  case K::transferenciasSite: {
    auto t = l.transferenciasSite();
    const auto alvos = co_await std::move(t);
    JsonJanela r = JsonJanela::array();
    for (const auto& x : alvos)
      r.push_back({{"capacidade", x.capacidade}, {"nome", x.nome}, {"tipo", std::string(nomeDe(x.tipo))}});
    co_return r;
  }
  case K::transferirSite: {
    auto t = l.transferirSite(txt(a, "capacidade"));
    co_await std::move(t);
    co_return nulo();
  }
  case K::concluirSite: {
    const auto motivo = motivoConclusaoDeNome(txt(a, "motivo"));
    if (!motivo) throw Recusado(C::protocolo);
    auto t = l.concluirSite(*motivo);
    co_await std::move(t);
    co_return nulo();
  }
  case K::reabrirSite: {
    auto t = l.reabrirSite();
    co_await std::move(t);
    co_return nulo();
  }
  case K::spamSite: {
    auto t = l.spamSite();
    co_await std::move(t);
    co_return nulo();
  }
  case K::verificarEnvio: {
    auto t = l.verificarEnvio(txt(a, "mensagemId"));
    co_await std::move(t);
    co_return nulo();
  }
  case K::configurarNotificacoesSite: {
    auto t = l.configurarNotificacoesSite();
    co_await std::move(t);
    co_return nulo();
  }
  case K::carregarModelos: {
    auto t = l.carregarModelos();
    const auto cat = co_await std::move(t);
    JsonJanela modelos = JsonJanela::array();
    for (const auto& m : cat.modelos)
      modelos.push_back({{"capacidade", m.capacidade},
                         {"nome", m.nome},
                         {"idioma", m.idioma},
                         {"texto", m.texto},
                         {"variaveis", m.variaveis},
                         {"suportado", m.suportado}});
    JsonJanela r = JsonJanela::object();
    r["aviso"] = cat.aviso ? JsonJanela(*cat.aviso) : JsonJanela(nullptr);
    r["modelos"] = std::move(modelos);
    co_return limitarResultadoJanela(std::move(r));
  }
  case K::enviarModelo: {
    auto t = l.enviarModelo(txt(a, "capacidade"), lista(a, "variaveis"));
    const auto e = co_await std::move(t);
    co_return CodecJanelaConversa::envio(e);
  }
  case K::obterMidia: {
    auto t = _parteMidia(a);
    co_return co_await std::move(t);
  }
  case K::arquivoParaSistema: {
    auto t = l.arquivoParaSistema(txt(a, "mensagemId"));
    const auto caminho = co_await std::move(t);
    co_return JsonJanela{{"caminho", caminho}};
  }
  case K::enviarTexto: {
    auto t = l.enviarTexto(txt(a, "texto"), txt(a, "respondeA"), txt(a, "sugestao"));
    const auto e = co_await std::move(t);
    co_return CodecJanelaConversa::envio(e);
  }
  case K::enviarNota: {
    auto t = l.enviarNota(txt(a, "texto"), lista(a, "mencoes"));
    const auto e = co_await std::move(t);
    co_return CodecJanelaConversa::envio(e);
  }
  case K::anexoIniciar: {
    _conferir(true);
    _podarUpload();
    if (upload_) throw Recusado(C::filaCheia);
    auto u = std::make_unique<Upload>();
    u->uploadcap = uuid4();
    u->nome = txt(a, "nome");
    u->mime = txt(a, "mime");
    u->total = static_cast<std::size_t>(num(a, "total"));
    u->legenda = txt(a, "legenda");
    u->voz = flag(a, "voz");
    u->expira = _agora() + kValidadeDoUpload;
    upload_ = std::move(u);
    auto* fraco = new std::weak_ptr<RelayPaiConversaMensagens>(weak_from_this());
    temporizador_ = g_timeout_add_seconds_full(
        G_PRIORITY_DEFAULT, static_cast<guint>(kValidadeDoUpload.count()),
        +[](gpointer d) -> gboolean {
          if (auto s = static_cast<std::weak_ptr<RelayPaiConversaMensagens>*>(d)->lock()) {
            s->temporizador_ = 0;
            s->upload_.reset();
          }
          return G_SOURCE_REMOVE;
        },
        fraco, +[](gpointer d) { delete static_cast<std::weak_ptr<RelayPaiConversaMensagens>*>(d); });
    co_return JsonJanela{{"uploadcap", upload_->uploadcap}};
  }
  case K::anexoParte: {
    auto& u = _pegarUpload(txt(a, "uploadcap"));
    std::string parte;
    const bool lido = deBase64Padrao(txt(a, "bytesBase64"), parte);
    const std::size_t depois = u.bytes.size() + parte.size();
    const bool aceita = lido && num(a, "indice", -1) == u.proximo && !parte.empty() && parte.size() <= kTamanhoDaParte &&
                        depois <= u.total && (depois == u.total || parte.size() == kTamanhoDaParte);
    if (!aceita) {
      _limparUpload();
      throw Recusado(C::protocolo);
    }
    u.bytes += parte;
    ++u.proximo;
    co_return nullptr;
  }
  case K::anexoCancelar: {
    _pegarUpload(txt(a, "uploadcap"));
    _limparUpload();
    co_return nullptr;
  }
  case K::enviarAnexo: {
    auto& u = _pegarUpload(txt(a, "uploadcap"));
    if (u.bytes.size() != u.total) throw Recusado(C::protocolo);
    // Cleared before sending: a repeat finds nothing to send twice.
    Upload pronto = std::move(u);
    _limparUpload();
    auto t = l.enviarAnexo(std::move(pronto.bytes), pronto.legenda, pronto.mime, pronto.nome, pronto.voz);
    const auto e = co_await std::move(t);
    co_return CodecJanelaConversa::envio(e);
  }
  case K::atendimentoAbrir: {
    auto t = l.atendimento().abrir();
    co_await std::move(t);
    co_return _atendimento();
  }
  case K::atendimentoCarregar: {
    auto t = l.atendimento().carregar();
    co_await std::move(t);
    co_return _atendimento();
  }
  case K::atendimentoPrioridade: {
    const auto p = prioridadeAtendimentoDeNome(txt(a, "prioridade"));
    if (!p) throw Recusado(C::protocolo);
    auto t = l.atendimento().prioridade(*p);
    co_await std::move(t);
    co_return _atendimento();
  }
  case K::atendimentoEquipe: {
    auto t = l.atendimento().equipe(txt(a, "idOferecido"));
    co_await std::move(t);
    co_return _atendimento();
  }
  case K::atendimentoEtiquetas: {
    auto t = l.atendimento().etiquetas(lista(a, "idsOferecidos"));
    co_await std::move(t);
    co_return _atendimento();
  }
  case K::atendimentoEstado: {
    const auto e = estadoAtendimentoDeNome(txt(a, "estado"));
    if (!e) throw Recusado(C::protocolo);
    auto t = l.atendimento().estado(*e, num(a, "adiarAte", 0));
    co_await std::move(t);
    co_return _atendimento();
  }
  case K::atendimentoPedirAvaliacao: {
    auto t = l.atendimento().pedirAvaliacao();
    co_await std::move(t);
    co_return _atendimento();
  }
  case K::atendimentoEnviarResposta: {
    auto t = l.atendimento().enviarResposta(txt(a, "idOferecido"), txt(a, "chaveDaTentativa"));
    co_await std::move(t);
    co_return _atendimento();
  }
  case K::atendimentoAplicarMacro: {
    auto t = l.atendimento().aplicarMacro(txt(a, "idOferecido"), txt(a, "chaveDaTentativa"));
    co_await std::move(t);
    co_return _atendimento();
  }
  case K::atendimentoRegistrarConsentimento: {
    auto t = l.atendimento().registrarConsentimento(flag(a, "ativo"), txt(a, "evidencia"), txt(a, "fonte"));
    co_await std::move(t);
    co_return _atendimento();
  }
  }
  throw Recusado(C::protocolo);
}

base::Tarefa<JsonJanela> RelayPaiConversaMensagens::_snapshot(int limite, std::int64_t antes) {
  auto t = local_.ler(limite, antes);
  const auto leitura = co_await std::move(t);
  _conferir();
  if (!leitura) throw Recusado(C::falhaNoComando);
  const auto conta = local_.conta();
  if (!conta) throw Recusado(C::sessaoRevogada);
  JsonJanela r = JsonJanela::object();
  r["alvo"] = JsonJanela{{"contaZerezi", alvo_.contaZerezi}, {"caixaId", alvo_.caixaId}, {"conversaId", alvo_.conversaId}};
  r["aparencia"] = aparencia_;
  r["conta"] = CodecJanelaConversa::conta(*conta);
  r["leitura"] = CodecJanelaConversa::leitura(*leitura);
  r["operacional"] = CodecJanelaConversa::operacional(local_.operacional());
  co_return limitarResultadoJanela(std::move(r));
}

JsonJanela RelayPaiConversaMensagens::_atendimento() {
  _conferir();
  auto& desk = local_.atendimento();
  JsonJanela r = JsonJanela::object();
  if (const auto retrato = desk.retrato()) {
    r["retrato"] = JsonJanela{{"config", retrato->config.json()},
                              {"pode_administrar", retrato->podeAdministrar},
                              {"conversas", retrato->conversas.json()},
                              {"respostas", retrato->respostas.json()},
                              {"macros", retrato->macros.json()},
                              {"etiquetas", retrato->etiquetas.json()}};
  } else {
    r["retrato"] = nullptr;
  }
  JsonJanela pessoas = JsonJanela::array();
  for (const auto& p : desk.pessoas()) pessoas.push_back({{"id", p.id}, {"nome", p.nome}});
  r["pessoas"] = std::move(pessoas);
  return limitarResultadoJanela(std::move(r));
}

base::Tarefa<JsonJanela> RelayPaiConversaMensagens::_parteMidia(const JsonJanela& a) {
  const auto revisao = revisao_;
  const std::string id = txt(a, "mensagemId");
  if (!midia_ || midia_->mensagemId != id) {
    midia_.reset();
    auto t = local_.obterMidia(id);
    std::string bytes = co_await std::move(t);
    _conferir();
    if (revisao_ != revisao) throw Recusado(C::conflito);
    if (bytes.empty() || bytes.size() > kMaiorArquivoJanela) throw Recusado(C::tamanho);
    auto m = std::make_unique<Midia>();
    m->mensagemId = id;
    m->sha256 = primitivas::hex(primitivas::sha256(bytes));
    m->bytes = std::move(bytes);
    midia_ = std::move(m);
  }
  const auto inicio = num(a, "inicio");
  const auto total = static_cast<std::int64_t>(midia_->bytes.size());
  if (inicio < 0 || inicio >= total) throw Recusado(C::protocolo);
  const auto fim = std::clamp<std::int64_t>(inicio + num(a, "limite"), 0, total);
  _conferir();
  co_return JsonJanela{{"inicio", inicio},
                       {"total", total},
                       {"sha256", midia_->sha256},
                       {"bytesBase64", base64Padrao(std::string_view(midia_->bytes)
                                                        .substr(static_cast<std::size_t>(inicio),
                                                                static_cast<std::size_t>(fim - inicio)))}};
}

base::Tarefa<void> RelayPaiConversaMensagens::revogar() {
  if (!revogacaoIniciada_) {
    revogacaoIniciada_ = true;
    revogacaoPronta_ = std::make_unique<base::Sinal>();
    base::disparar(_revogacao(), "[janela-mensagens] revogacao");
  }
  return aguardar(shared_from_this(), revogacaoPronta_.get());
}

base::Tarefa<void> RelayPaiConversaMensagens::_revogacao() {
  auto self = shared_from_this();
  revogado_ = true;
  if (ouvinte_) local_.removerOuvinte(ouvinte_);
  ouvinte_ = 0;
  _limparUpload();
  midia_.reset();
  if (servidor_) servidor_->revogar();
  if (drenado_ && !drenado_->disparado()) co_await drenado_->esperar();
  try {
    local_.fechar();
  } catch (...) {
  }
  revogacaoPronta_->disparar();
}

} // namespace zerezi
