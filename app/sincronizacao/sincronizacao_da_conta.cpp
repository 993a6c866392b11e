#include "app/estado/familias/sincronizacao_da_conta.hpp"

#include <algorithm>
#include <cctype>

#include <glib.h>
#include <nlohmann/json.hpp>

#include "app/desktop/push_zerezi.hpp"
#include "app/estado/familias/bandeja_do_estado.hpp"
#include "app/estado/familias/eventos_da_conta.hpp"
#include "app/estado/familias/lista_de_conversas.hpp"
#include "app/estado/familias/provedores.hpp"
#include "app/estado/familias/rede_da_conta.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/ouvivel.hpp"
#include "base/texto.hpp"
#include "data/banco/db.hpp"
#include "data/log_local.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/provider_profile.hpp"
#include "llm/entorno/freio_de_recusa.hpp"
#include "rede/llm_exception.hpp"
#include "sync/zi_vidu.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace {

std::string normalizar(std::string_view texto) { return base::minusculasAscii(base::aparar(texto)); }

bool ehConvidado(const std::string& dono) { return donoConvidado(dono); }

// 401, 403 or 404 from the service: the key no longer stands for an account.
bool recusaDaConta(std::exception_ptr falha) {
  const auto s = statusDaFalha(falha);
  return s == 401 || s == 403 || s == 404;
}

int valorBase64(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// Standard Base64 with its padding; none for anything else.
std::optional<std::vector<std::uint8_t>> decodificarBase64(std::string_view texto) {
  if (texto.size() % 4 != 0) return std::nullopt;
  std::vector<std::uint8_t> r;
  r.reserve(texto.size() / 4 * 3);
  for (std::size_t i = 0; i < texto.size(); i += 4) {
    int v[4];
    int preenchimento = 0;
    for (int k = 0; k < 4; ++k) {
      unsigned char c = static_cast<unsigned char>(texto[i + k]);
      if (c == '=') {
        if (i + 4 != texto.size() || k < 2) return std::nullopt;
        ++preenchimento;
        v[k] = 0;
        continue;
      }
      if (preenchimento) return std::nullopt;
      v[k] = valorBase64(c);
      if (v[k] < 0) return std::nullopt;
    }
    const std::uint32_t n = (static_cast<std::uint32_t>(v[0]) << 18) | (static_cast<std::uint32_t>(v[1]) << 12) |
                            (static_cast<std::uint32_t>(v[2]) << 6) | static_cast<std::uint32_t>(v[3]);
    r.push_back(static_cast<std::uint8_t>(n >> 16));
    if (preenchimento < 2) r.push_back(static_cast<std::uint8_t>((n >> 8) & 0xff));
    if (preenchimento < 1) r.push_back(static_cast<std::uint8_t>(n & 0xff));
  }
  return r;
}

} // namespace

struct SincronizacaoDaConta::Internos {};

SincronizacaoDaConta::SincronizacaoDaConta() : internos_(std::make_unique<Internos>()) {}
SincronizacaoDaConta::~SincronizacaoDaConta() = default;

std::optional<ZuAccount> contaDoRetratoLocal(const std::string& contaLocal, const std::optional<std::string>& retrato,
                                             bool temSync) {
  if (!temSync || !retrato) return std::nullopt;
  auto j = nlohmann::json::parse(*retrato, nullptr, false);
  if (!j.is_object()) return std::nullopt;
  ZuAccount conta;
  try {
    conta = ZuAccount::fromJson(j);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  const std::string email = normalizar(conta.email);
  if (base::aparar(conta.id).empty() || email.empty()) return std::nullopt;
  const std::string dono = normalizar(contaLocal);
  if (ehConvidado(dono)) return std::nullopt;
  if (dono.empty() || dono == email) return conta;
  return std::nullopt;
}

std::string SincronizacaoDaConta::contaDasConversas() const { return normalizar(nucleo(app()).store.contaLocal()); }

const ProviderProfile* SincronizacaoDaConta::syncProvider() const {
  for (const auto& p : provedoresEMotores(app()).providers) {
    if (p.ziVidu) return &p;
  }
  return nullptr;
}

bool SincronizacaoDaConta::souAdmin() const {
  if (!conta) return false;
  return base::minusculasAscii(conta->role) == "admin" || conta->plan == "admin";
}

base::Tarefa<std::optional<ZiVidu>> SincronizacaoDaConta::clienteDaConta() {
  auto& s = app();
  const ProviderProfile* p = syncProvider();
  if (!p) co_return std::nullopt;
  std::string base = p->baseUrl;
  auto leitura = provedoresEMotores(s).keyOf(p->id());
  std::string chave = co_await std::move(leitura);
  co_return ZiVidu(base, chave, ZiVidu::limitePadrao);
}

std::optional<std::vector<std::uint8_t>> SincronizacaoDaConta::_lerAvatar(const std::string& endereco) {
  if (endereco.rfind("data:image", 0) != 0) return std::nullopt;
  const auto marca = endereco.find("base64,");
  if (marca == std::string::npos) return std::nullopt;
  return decodificarBase64(std::string_view(endereco).substr(marca + 7));
}

namespace {

// Who this computer holds as signed in. The e-mail names the person here
// (the local data are kept under it); the id stands in when there is none.
struct ContaDeAgora {
  std::string id;
  std::string email;
};

// Scheme, host and port only: a saved address may carry a login.
std::string enderecoSemSegredo(const std::string& endereco) {
  GUri* uri = g_uri_parse(base::aparar(endereco).c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri || !g_uri_get_host(uri)) {
    if (uri) g_uri_unref(uri);
    return t("endereço inválido");
  }
  std::string r = std::string(g_uri_get_scheme(uri)) + "://" + g_uri_get_host(uri);
  if (g_uri_get_port(uri) > 0) r += ":" + std::to_string(g_uri_get_port(uri));
  g_uri_unref(uri);
  return r;
}

std::optional<ContaDeAgora> contaDeAgora(const std::optional<ZuAccount>& carregada, const Store& store) {
  if (carregada) return ContaDeAgora{base::aparar(carregada->id), normalizar(carregada->email)};
  if (auto retrato = store.retratoConta(); retrato && retrato->is_object()) {
    try {
      const ZuAccount salva = ZuAccount::fromJson(*retrato);
      if (!base::aparar(salva.id).empty() || !normalizar(salva.email).empty())
        return ContaDeAgora{base::aparar(salva.id), normalizar(salva.email)};
    } catch (const std::exception&) {
      // A snapshot that does not read names nobody.
    }
  }
  const std::string dono = normalizar(store.contaLocal());
  if (!dono.empty() && !ehConvidado(dono)) return ContaDeAgora{"", dono};
  return std::nullopt;
}

// An answer that names nobody is no other account.
bool ehOutraConta(const ContaDeAgora& agora, const ZuAccount& resposta) {
  const std::string email = normalizar(resposta.email);
  if (!agora.email.empty() && !email.empty()) return email != agora.email;
  const std::string id = base::aparar(resposta.id);
  return !agora.id.empty() && !id.empty() && id != agora.id;
}

} // namespace

base::Tarefa<std::optional<ZuAccount>> SincronizacaoDaConta::carregarConta(bool forcar) {
  auto& s = app();
  if (conta && !forcar) co_return conta;
  const ProviderProfile* p = syncProvider();
  if (!p) {
    ++geracaoDaCargaDaConta;
    if (restaurandoConta) {
      restaurandoConta = false;
      nucleo(s).notifyListeners();
    }
    co_return std::nullopt;
  }
  if (saindoDaConta) co_return conta;
  const std::int64_t minha = ++geracaoDaCargaDaConta;
  if (!restaurandoConta) {
    restaurandoConta = true;
    nucleo(s).notifyListeners();
  }
  // Copied: the provider list may change while we wait.
  const std::string provedorId = p->id();
  const std::string base = p->baseUrl;
  auto aindaEhOProvedor = [this, &provedorId] {
    const ProviderProfile* agora = syncProvider();
    return agora && agora->id() == provedorId;
  };

  std::exception_ptr falha;
  try {
    auto leitura = provedoresEMotores(s).keyOf(provedorId);
    std::string chave = co_await std::move(leitura);
    ZiVidu cliente(base, chave, ZiVidu::limitePadrao);
    auto pedido = cliente.me();
    ZuAccount resposta = co_await std::move(pedido);
    if (geracaoDaCargaDaConta != minha) co_return conta;

    // An answer asked with another provider or key belongs to another sign-in.
    bool mesmaEntrada = false;
    if (!saindoDaConta && aindaEhOProvedor()) {
      auto releitura = provedoresEMotores(s).keyOf(provedorId);
      std::string chaveAgora = co_await std::move(releitura);
      if (geracaoDaCargaDaConta != minha) co_return conta;
      mesmaEntrada = !saindoDaConta && aindaEhOProvedor() && chaveAgora == chave;
    }
    // The service answering for someone else is its mistake, not a change
    // of account: the person's account, data and conversations stay.
    const auto agora = contaDeAgora(conta, nucleo(s).store);
    if (mesmaEntrada && !contaPelaChave && agora && ehOutraConta(*agora, resposta)) {
      mesmaEntrada = false;
      recusaPorAvisar =
          t("O serviço respondeu por outra conta. Nada foi trocado; entre de novo se quiser usar a outra conta.");
      LogLocal::instance().registrar("conta_de_outra_pessoa_recusada", NivelDoLog::aviso);
    }
    if (mesmaEntrada) {
      auto troca = _trocarDonoLocal(resposta.email);
      co_await std::move(troca);
      if (geracaoDaCargaDaConta != minha) co_return conta;
      conta = resposta;
      contaPelaChave = false;
      servicoSemResposta = false;
      PushZerezi::instance().abrirSessao();
      avatar = _lerAvatar(resposta.avatarUrl);
      bandejaDoEstado(s).freioDoUso._zerar();
      eventosDaConta(s).freioDosEventos._zerar();
      auto retrato = nucleo(s).store.setRetratoConta(resposta.toLocalSnapshot());
      co_await std::move(retrato);
      bandejaDoEstado(s).atualizarBandejaDepois(forcar, "uso da bandeja depois da conta");
    }
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    falha = std::current_exception();
  }

  if (falha) {
    if (geracaoDaCargaDaConta != minha) co_return conta;
    const bool recusa = recusaDaConta(falha);
    if (!recusa) {
      g_debug("[conta] nao carreguei a conta: %s", textoDaFalha(falha).c_str());
      // Said once until the service answers again: a silent failure looks
      // like an account that works.
      if (!servicoSemResposta) {
        servicoSemResposta = true;
        recusaPorAvisar = preencher(t("Não foi possível falar com o serviço da conta em {endereco}. Confira a "
                                      "conexão ou o endereço do serviço."),
                                    {{"endereco", enderecoSemSegredo(base)}});
      }
    }
    // A network or server failure never signs the person out.
    if (!conta || recusa) {
      try {
        conta.reset();
        PushZerezi::instance().encerrarSessaoLocal();
        avatar.reset();
        if (recusa) {
          auto limpeza = nucleo(s).store.setRetratoConta(std::nullopt);
          co_await std::move(limpeza);
        }
        bandejaDoEstado(s).atualizarBandejaDepois(true, "uso da bandeja sem conta");
      } catch (...) {
        if (geracaoDaCargaDaConta == minha) {
          restaurandoConta = false;
          nucleo(s).notifyListeners();
        }
        throw;
      }
    }
  }
  if (geracaoDaCargaDaConta == minha) {
    restaurandoConta = false;
    nucleo(s).notifyListeners();
  }
  co_return conta;
}

BandeirasDaConta estadoDaContaAposSondagem(const std::string& contaLocal, BandeirasDaConta atuais, bool daCasa,
                                           ZuContaDisponibilidade sondagem) {
  const auto [ziVidu, guestAccess] = atuais;
  switch (sondagem) {
  case ZuContaDisponibilidade::disponivel:
    return {true, false};
  case ZuContaDisponibilidade::recusada: {
    if (guestAccess) return {false, true};
    if (!daCasa) return {false, false};
    const std::string dono(base::aparar(contaLocal));
    return {false, dono.empty() || donoConvidado(dono)};
  }
  case ZuContaDisponibilidade::indisponivel:
    break;
  }
  return {ziVidu, guestAccess};
}

bool SincronizacaoDaConta::semContato() const {
  const auto& s = app();
  if (nucleo(s).store.tempoReal() && syncProvider() && !eventosDaConta(s).eventosConectados) return true;
  return redeDaConta(s).ultimaFalhaDeRede &&
         NucleoDoEstado::nowMs() - *redeDaConta(s).ultimaFalhaDeRede < kSemContatoAposFalhaMs;
}

base::Tarefa<void> SincronizacaoDaConta::alternarSincronia(std::string conversaId) {
  auto& s = app();
  auto leitura = nucleo(s).db.getConversation(conversaId);
  std::optional<Conversation> c = co_await std::move(leitura);
  if (!c) co_return;
  c->sincroniza = !c->sincroniza;
  // Back on, it is linked again as a new copy of the account.
  if (c->sincroniza) {
    c->remoteId.reset();
    c->syncState = "local";
  }
  c->updatedAt = NucleoDoEstado::nowMs();
  auto gravacao = nucleo(s).db.upsertConversation(*c);
  co_await std::move(gravacao);
  if (nucleo(s).current && nucleo(s).current->id() == conversaId) {
    nucleo(s).current->sincroniza = c->sincroniza;
    nucleo(s).current->remoteId = c->remoteId;
  }
  auto lista = listaDeConversas(s).refreshConversations();
  co_await std::move(lista);
  nucleo(s).notifyListeners();
}

} // namespace zerezi
