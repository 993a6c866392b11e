#include "mensagens/controle/controle_conversa_local.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <system_error>

#include <nlohmann/json.hpp>

#include "base/texto.hpp"
#include "data/log_local.hpp"
#include "mensagens/atendente/atendimento_conversa_local.hpp"
#include "mensagens/estado/banco_mensagens.hpp"
#include "mensagens/estado/envio_do_site.hpp"
#include "mensagens/estado/mensagens_api.hpp"
#include "mensagens/estado/mensagens_estado.hpp"
#include "mensagens/estado/origens_e_midia.hpp"
#include "mensagens/estado/pedidos_de_canal.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace controle_local_detalhe {

using Json = nlohmann::json;

constexpr std::size_t maximoDoAnexo = 16u * 1024u * 1024u;

[[noreturn]] void janelaFechada() {
  throw ErroDeEstadoConversa(t(std::string("A janela de resposta deste contato está fechada.")));
}

[[noreturn]] void semAnexos() { throw ErroDeEstadoConversa(t(std::string("Este canal não permite anexos."))); }

std::string textoDe(const Json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_null()) return {};
  if (v.is_number_integer()) return std::to_string(v.get<std::int64_t>());
  if (v.is_number_unsigned()) return std::to_string(v.get<std::uint64_t>());
  if (v.is_number_float()) return std::to_string(static_cast<std::int64_t>(v.get<double>()));
  if (v.is_boolean()) return v.get<bool>() ? "true" : "false";
  return v.dump();
}

// Every "{{ n }}" of the template, n from 1 to the number of values, becomes
// value n in one pass, so a value that itself holds "{{2}}" stays as typed.
std::string preencherModelo(const std::string& texto, const std::vector<std::string>& valores) {
  static const std::regex kMarca(R"(\{\{\s*([0-9]+)\s*\}\})");
  std::string r;
  auto inicio = texto.cbegin();
  for (std::sregex_iterator it(texto.begin(), texto.end(), kMarca), fim; it != fim; ++it) {
    const auto& m = *it;
    r.append(inicio, m[0].first);
    const auto numero = m[1].str();
    bool trocado = false;
    for (std::size_t n = 1; n <= valores.size(); ++n) {
      if (numero == std::to_string(n)) {
        r += valores[n - 1];
        trocado = true;
        break;
      }
    }
    if (!trocado) r += m[0].str();
    inicio = m[0].second;
  }
  r.append(inicio, texto.cend());
  return r;
}

std::string extensaoDoTipo(std::string_view mime) {
  const auto tipo = mime.substr(0, mime.find(';'));
  static constexpr std::pair<std::string_view, std::string_view> kTabela[] = {
      {"image/png", "png"},      {"image/jpeg", "jpg"}, {"image/webp", "webp"}, {"application/pdf", "pdf"},
      {"video/mp4", "mp4"},      {"audio/mpeg", "mp3"}, {"audio/mp4", "m4a"},   {"audio/ogg", "ogg"},
  };
  for (const auto& [m, e] : kTabela)
    if (m == tipo) return std::string(e);
  return "bin";
}

// A file name other programs can be handed: the last path component, no
// control or reserved characters, at most 128 bytes keeping the end.
std::string nomeParaSistema(std::string nome, std::string_view mime) {
  for (auto& c : nome)
    if (c == '\\') c = '/';
  if (auto barra = nome.rfind('/'); barra != std::string::npos) nome = nome.substr(barra + 1);
  for (auto& c : nome) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F || std::string_view("<>:\"/\\|?*").find(c) != std::string_view::npos) c = '_';
  }
  nome = base::aparar(nome);
  if (nome.empty() || nome == "." || nome == "..") nome = "arquivo." + extensaoDoTipo(mime);
  while (nome.size() > 128) {
    std::size_t n = 1;
    while (n < nome.size() && (static_cast<unsigned char>(nome[n]) & 0xC0) == 0x80) ++n;
    nome.erase(0, n);
  }
  return nome;
}

// Customer media: only this user may read it, and a half-written file is
// never left under the final name.
void gravarPrivado(const std::filesystem::path& destino, const std::string& bytes) {
  const auto tmp = destino.string() + ".tmp";
  ::unlink(tmp.c_str());
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) throw std::system_error(errno, std::generic_category(), "open");
  std::size_t feito = 0;
  while (feito < bytes.size()) {
    const auto n = ::write(fd, bytes.data() + feito, bytes.size() - feito);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int e = errno;
      ::close(fd);
      ::unlink(tmp.c_str());
      throw std::system_error(e, std::generic_category(), "write");
    }
    feito += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    const int e = errno;
    ::unlink(tmp.c_str());
    throw std::system_error(e, std::generic_category(), "fsync");
  }
  if (::rename(tmp.c_str(), destino.c_str()) != 0) {
    const int e = errno;
    ::unlink(tmp.c_str());
    throw std::system_error(e, std::generic_category(), "rename");
  }
}

std::string lerArquivo(const std::filesystem::path& caminho) {
  std::ifstream f(caminho, std::ios::binary);
  if (!f) throw std::runtime_error("midia_ilegivel");
  return std::string(std::istreambuf_iterator<char>(f), {});
}

} // namespace controle_local_detalhe

namespace cld = controle_local_detalhe;

ControleConversaLocal::ControleConversaLocal(AcaoNotificacoes notificacoes, std::string caixaId, std::string conversaId,
                                             OpcoesControleLocal opcoes)
    : notificacoes_(std::move(notificacoes)),
      sessao_(std::make_shared<SessaoDeMensagens>(opcoes.sessao ? *opcoes.sessao : MensagensApi::capturarSessao())),
      vistaSecundaria_(opcoes.vistaSecundaria), fonteDaConta_(opcoes.fonteDaConta),
      estado_(opcoes.estado ? opcoes.estado : &MensagensEstado::instance()),
      atendente_(opcoes.atendente ? opcoes.atendente : &AtendenteEstado::instance()) {
  alvo_ = {sessao_->conta(), std::move(caixaId), std::move(conversaId)};
  ultimaValidade_ = atual();
  ouvinteEstado_ = estado_->adicionarOuvinte([this] { _mudou(); });
  ouvinteAtendente_ = atendente_->adicionarOuvinte([this] { _mudou(); });
  if (fonteDaConta_) ouvinteConta_ = fonteDaConta_->adicionarOuvinte([this] { _contaMudou(); });
}

ControleConversaLocal::~ControleConversaLocal() { dispose(); }

void ControleConversaLocal::_mudou() {
  if (descartado_) return;
  ultimaValidade_ = atual();
  notifyListeners();
}

void ControleConversaLocal::_contaMudou() {
  if (descartado_) return;
  const bool agora = atual();
  if (agora == ultimaValidade_) return;
  ultimaValidade_ = agora;
  notifyListeners();
}

std::chrono::steady_clock::time_point ControleConversaLocal::_agora() const {
  return relogio_ ? relogio_() : std::chrono::steady_clock::now();
}

bool ControleConversaLocal::atual() const {
  if (descartado_ || !sessao_->atual() || alvo_.contaZerezi.empty()) return false;
  const auto* conta = estado_->contaMensageiro(alvo_.caixaId);
  return conta && conta->canal() == alvo_.canal();
}

std::uint64_t ControleConversaLocal::revisao() const { return estado_->revisao(); }

std::optional<ContaMensageiro> ControleConversaLocal::conta() const {
  if (!atual()) return std::nullopt;
  return *estado_->contaMensageiro(alvo_.caixaId);
}

// ---- guards ----

void ControleConversaLocal::_conferir() const {
  sessao_->conferir();
  if (!atual()) recusarConversa();
}

ContaMensageiro ControleConversaLocal::_contaParaLeitura() const {
  auto c = conta();
  if (!c) recusarConversa();
  return *c;
}

ContaMensageiro ControleConversaLocal::_contaQueResponde() const {
  auto c = conta();
  if (!c || !c->possoResponder()) recusarConversa();
  return *c;
}

void ControleConversaLocal::_conferirEnvio() const {
  _conferir();
  _contaQueResponde();
}

void ControleConversaLocal::_conferirDepoisDoAceite() const {
  _conferir();
  auto c = conta();
  if (!c || !c->possoResponder()) throw IntencaoConversaConsumida();
}

void ControleConversaLocal::_conferirEnvelope(const MensagemMsg& m) const {
  _conferir();
  if (m.id.empty() || m.contaId != alvo_.caixaId || m.conversaId != alvo_.conversaId) recusarConversa();
  _conferirDepoisDoAceite();
}

base::Tarefa<std::shared_ptr<BancoMensagens>> ControleConversaLocal::_banco() {
  _conferir();
  auto pedido = estado_->banco(sessao_.get());
  auto banco = co_await std::move(pedido);
  _conferir();
  if (banco && banco->dono() != alvo_.contaZerezi) recusarConversa();
  co_return banco;
}

base::Tarefa<MensagemMsg> ControleConversaLocal::_mensagemDoAlvo(std::string mensagemId) {
  auto pedido = _banco();
  auto banco = co_await std::move(pedido);
  if (!banco) recusarConversa();
  auto leitura = banco->mensagem(alvo_.caixaId, mensagemId);
  auto m = co_await std::move(leitura);
  _conferir();
  if (!m || m->conversaId != alvo_.conversaId || m->interna || m->conteudoOcultado()) recusarConversa();
  co_return std::move(*m);
}

base::Tarefa<ValorJson> ControleConversaLocal::_pedir(std::string metodo, std::string caminho, ValorJson corpo,
                                                      bool escrita, std::chrono::milliseconds prazo) {
  escrita ? _conferirEnvio() : _conferir();
  nlohmann::json c(corpo.json());
  auto acao = [&]() { return MensagensApi::pedir(metodo, caminho, c, prazo); };
  auto pedido = MensagensApi::executarNaSessao(*sessao_, acao);
  auto resposta = co_await std::move(pedido);
  escrita ? _conferirEnvio() : _conferir();
  co_return ValorJson(nlohmann::ordered_json(resposta));
}

base::Tarefa<ControleConversaLocal::ContextoEnvio> ControleConversaLocal::_contextoEnvio(bool nota) {
  _conferirEnvio();
  auto pedido = _banco();
  auto banco = co_await std::move(pedido);
  _conferirEnvio();
  if (!banco) recusarConversa();
  auto leitura = banco->conversa(alvo_.caixaId, alvo_.conversaId);
  auto conversa = co_await std::move(leitura);
  _conferirEnvio();
  if (!conversa) recusarConversa();
  auto conta = _contaQueResponde();
  const auto tipo = Mensageiros::de(conta.canal());
  const auto janela = conversa->janelaS();
  const auto humanoRestante = conversa->humanoS();
  const bool humano = tipo->humanoAte7Dias() && janela == 0 && humanoRestante > 0;
  if (!(nota || !tipo->temJanela24h() || janela > 0 || humano)) cld::janelaFechada();
  co_return ContextoEnvio{std::move(banco), std::move(conta), humano};
}

base::Tarefa<EnvioDaConversa> ControleConversaLocal::_guardarAceite(MensagemMsg mensagem,
                                                                    std::shared_ptr<BancoMensagens> banco,
                                                                    bool intencaoJaGuardada) {
  _conferirEnvelope(mensagem);
  bool falhou = false;
  if (!intencaoJaGuardada) {
    try {
      auto guarda = estado_->guardarEnviada(mensagem, banco, sessao_.get());
      co_await std::move(guarda);
    } catch (...) {
      falhou = true;
    }
    if (falhou) _conferirDepoisDoAceite();
  }
  _conferirDepoisDoAceite();
  co_return EnvioDaConversa{std::move(mensagem), intencaoJaGuardada, falhou};
}

// ---- reading, opening, drafts, typing ----

base::Tarefa<std::optional<LeituraConversaMensagens>> ControleConversaLocal::ler(int limite, std::int64_t antes) {
  if (limite < 1 || antes < 0) throw ErroDeArgumentoConversa("pagina_invalida");
  auto pedido = _banco();
  auto banco = co_await std::move(pedido);
  if (!banco) co_return std::nullopt;
  LeituraConversaMensagens r;
  r.revisao = estado_->revisao();
  auto leConversa = banco->conversa(alvo_.caixaId, alvo_.conversaId);
  r.conversa = co_await std::move(leConversa);
  _conferir();
  auto leMensagens = banco->mensagens(alvo_.caixaId, alvo_.conversaId, limite, antes);
  r.mensagens = co_await std::move(leMensagens);
  _conferir();
  const std::string fixadaId = r.conversa ? r.conversa->fixadaLocal : std::string();
  if (!fixadaId.empty()) {
    auto leFixada = banco->mensagem(alvo_.caixaId, fixadaId);
    r.fixada = co_await std::move(leFixada);
    _conferir();
    if (r.fixada && r.fixada->conversaId != alvo_.conversaId) recusarConversa();
  }
  co_return r;
}

base::Tarefa<void> ControleConversaLocal::abrir() {
  _conferir();
  auto pedido = estado_->abrir(alvo_.caixaId, alvo_.conversaId, *sessao_, vistaSecundaria_ ? _vista() : nullptr);
  co_await std::move(pedido);
  _conferir();
}

void ControleConversaLocal::fechar() {
  if (!vistaSecundaria_ && !atual()) {
    pararDigitacao();
    return;
  }
  estado_->fechar(alvo_.caixaId, alvo_.conversaId, vistaSecundaria_ ? _vista() : nullptr);
  pararDigitacao();
}

base::Tarefa<void> ControleConversaLocal::atualizarCaixa() {
  auto acao = [this]() { return estado_->carregar(); };
  auto pedido = MensagensApi::executarNaSessao(*sessao_, acao);
  co_await std::move(pedido);
  _conferir();
}

base::Tarefa<void> ControleConversaLocal::registrarFalhaRascunho() {
  LogLocal::instance().registrar("mensagens_rascunho_fechamento_falhou", NivelDoLog::erro);
  co_return;
}

base::Tarefa<bool> ControleConversaLocal::guardarRascunho(std::string texto, std::string textoEsperado) {
  auto pedido = _banco();
  auto banco = co_await std::move(pedido);
  if (!banco) co_return false;
  auto escrita =
      banco->guardarRascunho(alvo_.caixaId, alvo_.conversaId, std::move(texto), [this] { _conferir(); },
                             std::move(textoEsperado));
  co_await std::move(escrita);
  _conferir();
  co_return true;
}

void ControleConversaLocal::digitando(bool ativo, std::string estado, std::string ultima) {
  if (!atual()) return;
  auto c = conta();
  if (!c || !c->possoResponder()) return;
  if (estado != "digitando" && estado != "gravando") throw ErroDeArgumentoConversa("estado_digitacao_invalido");
  estado_->digitandoDaVista(_vista(), alvo_.caixaId, alvo_.conversaId, ativo, std::move(estado), *sessao_,
                            std::move(ultima));
}

void ControleConversaLocal::pararDigitacao() { estado_->pararDigitacaoDaVista(_vista()); }

void ControleConversaLocal::dispose() {
  if (descartado_) return;
  fechar();
  descartado_ = true;
  if (ouvinteEstado_) estado_->removerOuvinte(std::exchange(ouvinteEstado_, 0));
  if (ouvinteAtendente_) atendente_->removerOuvinte(std::exchange(ouvinteAtendente_, 0));
  modelos_.limpar();
  destinos_.limpar();
  pessoas_.limpar();
  transferencias_.limpar();
  // Disposed but kept until the controller goes: a desk request still
  // running and the panels listening to it hold on to it.
  if (atendimento_) atendimento_->dispose();
  if (fonteDaConta_ && ouvinteConta_) fonteDaConta_->removerOuvinte(std::exchange(ouvinteConta_, 0));
}

// ---- sends ----

base::Tarefa<EnvioDaConversa> ControleConversaLocal::enviarTexto(std::string texto, std::string respondeA,
                                                                 std::string sugestao) {
  if (base::aparar(texto).empty()) throw ErroDeArgumentoConversa("texto_vazio");
  auto preparo = _contextoEnvio(false);
  auto ctx = co_await std::move(preparo);
  if (!respondeA.empty()) {
    auto leitura = ctx.banco->mensagem(alvo_.caixaId, respondeA);
    auto original = co_await std::move(leitura);
    _conferirEnvio();
    if (!original || original->conversaId != alvo_.conversaId) recusarConversa();
  }
  OpcoesDoTextoDoCanal opcoes{.atendimentoHumano = ctx.humano, .pelaIa = false, .respondeA = respondeA,
                              .sugestao = sugestao};
  const auto aparelho = estado_->aparelho();
  auto acao = [&]() { return PedidosDeCanal::enviarTexto(ctx.conta, alvo_.conversaId, texto, aparelho, opcoes); };
  auto envio = MensagensApi::executarNaSessao(*sessao_, acao);
  auto mensagem = co_await std::move(envio);
  auto fim = _guardarAceite(std::move(mensagem), ctx.banco, caixaSiteChatwoot(ctx.conta));
  co_return co_await std::move(fim);
}

base::Tarefa<EnvioDaConversa> ControleConversaLocal::enviarNota(std::string texto, std::vector<std::string> mencoes) {
  if (base::aparar(texto).empty()) throw ErroDeArgumentoConversa("texto_vazio");
  auto preparo = _contextoEnvio(true);
  auto ctx = co_await std::move(preparo);
  const bool ponte = caixaSiteChatwoot(ctx.conta);
  if (ponte) mencoes.clear();
  const auto caixa = componenteDaUriMensagens(alvo_.caixaId);
  const auto conversa = componenteDaUriMensagens(alvo_.conversaId);
  if (!mencoes.empty()) {
    const std::set<std::string> distintas(mencoes.begin(), mencoes.end());
    if (mencoes.size() > maximoDeOfertas || distintas.size() != mencoes.size())
      throw ErroDeArgumentoConversa("mencoes_invalidas");
    std::string caminho = "/conta/" + caixa + "/pessoas";
    auto acao = [&]() { return MensagensApi::pedir("GET", caminho); };
    auto pedido = MensagensApi::executarNaSessao(*sessao_, acao);
    auto resposta = co_await std::move(pedido);
    _conferirEnvio();
    std::set<std::string> oferecidas;
    if (resposta.is_object() && resposta.contains("pessoas") && resposta["pessoas"].is_array())
      for (const auto& p : resposta["pessoas"])
        if (p.is_object() && p.contains("id"))
          if (auto id = cld::textoDe(p["id"]); !id.empty()) oferecidas.insert(std::move(id));
    for (const auto& m : mencoes)
      if (!oferecidas.contains(m)) throw ErroDeArgumentoConversa("pessoa_nao_oferecida");
  }
  // The inbox id is encoded on both routes, so an id with "/" cannot reach another endpoint.
  std::string caminho = (mencoes.empty() ? "/conta/" : "/atendimento/conta/") + caixa + "/conversa/" + conversa + "/nota";
  nlohmann::json corpo = {{"texto", texto}, {"aparelho", estado_->aparelho()}};
  if (!mencoes.empty()) corpo["mencoes"] = mencoes;
  if (ponte) corpo["bridge_chatwoot_v1"] = true;
  auto acao = [&]() { return MensagensApi::pedir("POST", caminho, corpo); };
  auto pedido = MensagensApi::executarNaSessao(*sessao_, acao);
  auto resposta = co_await std::move(pedido);
  _conferir();
  if (resposta.is_object() && resposta.contains("nota") && resposta["nota"].is_object()) {
    auto mensagem = MensagemMsg::deEvento(resposta["nota"]);
    mensagem.minha = true;
    auto fim = _guardarAceite(std::move(mensagem), ctx.banco, false);
    co_return co_await std::move(fim);
  }
  if (resposta.is_object() && resposta.value("ok", nlohmann::json()).is_boolean() && resposta["ok"].get<bool>()) {
    _conferirDepoisDoAceite();
    co_return EnvioDaConversa{};
  }
  recusarConversa();
}

base::Tarefa<EnvioDaConversa> ControleConversaLocal::enviarAnexo(std::string bytes, std::string legenda,
                                                                 std::string mime, std::string nome, bool voz) {
  auto preparo = _contextoEnvio(false);
  auto ctx = co_await std::move(preparo);
  const auto tipo = Mensageiros::de(ctx.conta.canal());
  if (caixaSiteChatwoot(ctx.conta) || !tipo->aceitaAnexo() || (voz && !tipo->aceitaAudio()) || bytes.empty() ||
      bytes.size() > cld::maximoDoAnexo)
    cld::semAnexos();
  PedidosDeCanal::Anexo anexo{.bytes = bytes, .legenda = std::move(legenda), .mime = std::move(mime),
                              .nome = std::move(nome), .voz = voz};
  const auto aparelho = estado_->aparelho();
  auto acao = [&]() {
    return PedidosDeCanal::enviarAnexo(ctx.conta, alvo_.conversaId, std::move(anexo), aparelho, ctx.humano);
  };
  auto envio = MensagensApi::executarNaSessao(*sessao_, acao);
  auto mensagem = co_await std::move(envio);
  _conferirEnvelope(mensagem);
  if (!mensagem.midiaId.empty()) guardarMidiaNoAparelho(alvo_.caixaId, mensagem.midiaId, bytes);
  auto fim = _guardarAceite(std::move(mensagem), ctx.banco, false);
  co_return co_await std::move(fim);
}

base::Tarefa<CatalogoModelosDaConversa> ControleConversaLocal::carregarModelos() {
  _conferirEnvio();
  auto conta = _contaQueResponde();
  if (!Mensageiros::de(conta.canal())->usaModelos() || caixaSiteChatwoot(conta)) recusarConversa();
  auto acao = [&]() { return PedidosDeCanal::modelos(conta); };
  auto pedido = MensagensApi::executarNaSessao(*sessao_, acao);
  auto lista = co_await std::move(pedido);
  _conferirEnvio();
  _renovar(modelos_);
  CatalogoModelosDaConversa r;
  for (const auto& valor : lista.modelos) {
    if (modelos_.entradas.size() >= maximoDeOfertas) break;
    const auto& o = valor.json();
    ModeloDaConversa m;
    m.capacidade = EnvioSiteChatwoot::novaOperacao();
    if (o.is_object()) {
      auto v = o.find("variaveis");
      if (v != o.end() && v->is_number()) m.variaveis = static_cast<int>(v->get<double>());
      for (auto [chave, destino] : {std::pair{"nome", &m.nome}, {"idioma", &m.idioma}, {"texto", &m.texto}}) {
        auto it = o.find(chave);
        if (it != o.end()) *destino = cld::textoDe(nlohmann::json(*it));
      }
      auto s = o.find("suportado");
      m.suportado = s != o.end() && s->is_boolean() && s->get<bool>() && m.variaveis >= 0 &&
                    m.variaveis <= static_cast<int>(maximoDeOfertas);
    }
    modelos_.entradas.emplace_back(m.capacidade, m);
    r.modelos.push_back(std::move(m));
  }
  if (!lista.aviso.empty()) r.aviso = lista.aviso;
  co_return r;
}

base::Tarefa<EnvioDaConversa> ControleConversaLocal::enviarModelo(std::string capacidade,
                                                                  std::vector<std::string> variaveis) {
  auto preparo = _contextoEnvio(true);
  auto ctx = co_await std::move(preparo);
  const auto modelo = _escolha(modelos_, capacidade);
  bool valido = modelo.suportado && static_cast<int>(variaveis.size()) == modelo.variaveis &&
                Mensageiros::de(ctx.conta.canal())->usaModelos() && !caixaSiteChatwoot(ctx.conta);
  for (auto& v : variaveis) {
    v = base::aparar(v);
    if (v.empty()) valido = false;
  }
  if (!valido) recusarConversa();
  const auto texto = cld::preencherModelo(modelo.texto, variaveis);
  _gastar(modelos_, capacidade);
  const auto aparelho = estado_->aparelho();
  auto acao = [&]() {
    return PedidosDeCanal::enviarModelo(ctx.conta, alvo_.conversaId, aparelho, modelo.idioma, modelo.nome, texto,
                                        variaveis);
  };
  auto envio = MensagensApi::executarNaSessao(*sessao_, acao);
  auto mensagem = co_await std::move(envio);
  auto fim = _guardarAceite(std::move(mensagem), ctx.banco, false);
  co_return co_await std::move(fim);
}

base::Tarefa<void> ControleConversaLocal::verificarEnvio(std::string mensagemId) {
  _conferirEnvio();
  auto leitura = _mensagemDoAlvo(std::move(mensagemId));
  auto mensagem = co_await std::move(leitura);
  auto conta = _contaQueResponde();
  const auto aparelho = estado_->aparelho();
  auto acao = [&]() { return EnvioSiteChatwoot::consultar(conta, mensagem, aparelho); };
  auto consulta = MensagensApi::executarNaSessao(*sessao_, acao);
  co_await std::move(consulta);
  _conferirEnvio();
}

// ---- media ----

base::Tarefa<std::string> ControleConversaLocal::obterMidia(std::string mensagemId) {
  auto leitura = _mensagemDoAlvo(std::move(mensagemId));
  auto mensagem = co_await std::move(leitura);
  if (mensagem.midiaId.empty()) recusarConversa();
  const auto arquivo = arquivoDaMidia(alvo_.caixaId, mensagem.midiaId);
  _conferir();
  std::error_code erro;
  if (std::filesystem::exists(arquivo, erro)) {
    _conferir();
    auto ler = base::emTrabalhador([arquivo] { return cld::lerArquivo(arquivo); });
    auto bytes = co_await std::move(ler);
    _conferir();
    co_return bytes;
  }
  auto conta = _contaParaLeitura();
  const auto midiaId = mensagem.midiaId;
  auto acao = [&]() { return PedidosDeCanal::baixarMidia(conta, midiaId); };
  auto baixa = MensagensApi::executarNaSessao(*sessao_, acao);
  auto bytes = co_await std::move(baixa);
  _conferir();
  guardarMidiaNoAparelho(alvo_.caixaId, midiaId, bytes);
  _conferir();
  co_return bytes;
}

base::Tarefa<std::string> ControleConversaLocal::arquivoParaSistema(std::string mensagemId) {
  auto leitura = _mensagemDoAlvo(mensagemId);
  auto mensagem = co_await std::move(leitura);
  if (mensagem.midiaId.empty()) recusarConversa();
  auto obter = obterMidia(mensagemId);
  auto bytes = co_await std::move(obter);
  _conferir();
  const auto arquivo = arquivoDaMidia(alvo_.caixaId, mensagem.midiaId);
  _conferir();
  const std::filesystem::path destino =
      arquivo.string() + "--" + cld::nomeParaSistema(mensagem.midiaNome, mensagem.midiaMime);
  std::error_code erro;
  if (!std::filesystem::exists(destino, erro)) {
    _conferir();
    auto gravar = base::emTrabalhador([destino, bytes = std::move(bytes)] {
      cld::gravarPrivado(destino, bytes);
      return true;
    });
    co_await std::move(gravar);
  }
  _conferir();
  co_return destino.string();
}

} // namespace zerezi
