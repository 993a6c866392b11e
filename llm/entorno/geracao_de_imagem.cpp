#include "llm/entorno/geracao_de_imagem.hpp"

#include <array>
#include <charconv>
#include <memory>
#include <vector>

#include <glib.h>
#include <nlohmann/json.hpp>

#include "base/cancelamento.hpp"
#include "base/json_campos.hpp"
#include "base/texto.hpp"
#include "data/registros/geracao_midia.hpp"
#include "llm/entorno/endereco_local.hpp"
#include "rede/llm_exception.hpp"
#include "rede/transporte_http.hpp"

namespace zerezi {

namespace {

using ojson = nlohmann::ordered_json;

namespace campo = base::campo;

constexpr const char* kDemorou = "A geração de imagem demorou mais de 3 minutos e foi interrompida.";
constexpr const char* kNaoBaixou = "A imagem gerada não terminou de baixar.";
constexpr const char* kGrande = "A imagem gerada ultrapassa 20 MB.";
constexpr const char* kEventoInvalido = "Evento da imagem inválido.";
constexpr std::size_t kMaximoDoFluxo = 29360128;
constexpr std::size_t kMaximoDoResultado = 29360128;
constexpr std::size_t kMaximoDoEvento = 65536;

// Cancels `fim` once `limite` has passed; destroyed with its scope.
base::Tarefa<void> vencerEm(std::chrono::milliseconds limite, base::Cancelamento fim, std::shared_ptr<bool> esgotou) {
  co_await base::esperar(limite);
  *esgotou = true;
  fim.cancelar();
}

std::string textoDaResposta(const ojson& v) { return v.is_string() ? v.get<std::string>() : v.dump(); }

int valorBase64(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+' || c == '-') return 62;
  if (c == '/' || c == '_') return 63;
  return -1;
}

// Events of the generation stream, gathered line by line.
class LeitorDeEventos {
public:
  LeitorDeEventos(AoProgressoDaImagem& aoProgresso, const std::string& provedor)
      : aoProgresso_(aoProgresso), provedor_(provedor) {}

  // The result, once its event has arrived.
  std::optional<ojson> linha(const std::string& l) {
    if (l.rfind("event:", 0) == 0) nome_ = base::aparar(std::string_view(l).substr(6));
    if (!l.empty()) {
      tamanho_ += base::comprimentoUtf16(l);
      if (tamanho_ > (nome_ == "result" ? kMaximoDoResultado : kMaximoDoEvento)) throw LlmException(kEventoInvalido);
    }
    if (l.rfind("data:", 0) == 0) {
      std::size_t i = 5;
      while (i < l.size() && (l[i] == ' ' || l[i] == '\t')) ++i;
      dados_.push_back(l.substr(i));
    }
    if (!l.empty()) return std::nullopt;

    std::optional<ojson> resultado;
    if (!dados_.empty()) resultado = terminarEvento();
    nome_.clear();
    dados_.clear();
    tamanho_ = 0;
    return resultado;
  }

private:
  std::optional<ojson> terminarEvento() {
    std::string texto;
    for (std::size_t i = 0; i < dados_.size(); ++i) {
      if (i) texto += '\n';
      texto += dados_[i];
    }
    ojson valor = ojson::parse(texto, nullptr, false);
    if (valor.is_discarded()) throw LlmException(kEventoInvalido);
    if (nome_ == "generation" && valor.is_object()) {
      auto g = valor.find("generation");
      auto p = g != valor.end() ? geracao_midia::normalizarGeracaoMidia(*g) : std::nullopt;
      if (p && p->json()["kind"] == "image" && p->json()["provenance"] == "house_gpu" && aoProgresso_) {
        aoProgresso_(std::move(*p));
      }
      return std::nullopt;
    }
    if (nome_ != "result") return std::nullopt;
    if (!valor.is_object()) throw LlmException("Resultado da imagem inválido.");
    auto s = valor.find("status");
    auto r = valor.find("result");
    if (s == valor.end() || !s->is_number_integer() || r == valor.end() || !r->is_object()) {
      throw LlmException("Resultado da imagem inválido.");
    }
    const auto status = s->get<std::int64_t>();
    if (status < 100 || status > 599) throw LlmException("Resultado da imagem inválido.");
    if (status > 399) throw LlmException::http(static_cast<int>(status), r->dump(), provedor_);
    return std::move(*r);
  }

  AoProgressoDaImagem& aoProgresso_;
  const std::string& provedor_;
  std::string nome_;
  std::vector<std::string> dados_;
  std::size_t tamanho_ = 0;
};

} // namespace

std::optional<std::string> decodificarBase64(std::string_view texto) {
  std::size_t n = texto.size();
  std::size_t preenchimento = 0;
  while (n > 0 && texto[n - 1] == '=' && preenchimento < 2) {
    --n;
    ++preenchimento;
  }
  if (preenchimento > 0 && texto.size() % 4 != 0) return std::nullopt;
  if (n % 4 == 1) return std::nullopt;
  std::string bytes;
  bytes.reserve(n * 3 / 4);
  std::uint32_t acumulado = 0;
  int bits = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const int v = valorBase64(static_cast<unsigned char>(texto[i]));
    if (v < 0) return std::nullopt;
    acumulado = (acumulado << 6) | static_cast<std::uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      bytes += static_cast<char>((acumulado >> bits) & 0xFF);
    }
  }
  return bytes;
}

base::Tarefa<ValorJson> _resultadoDaImagem(transporte::RespostaEmFluxo& response, AoProgressoDaImagem aoProgresso,
                                           std::string provedor) {
  const int status = response.status();
  const std::string tipo = base::minusculasAscii(response.cabecalho("content-type"));
  if (!aoProgresso || status > 399 || tipo.find("text/event-stream") == std::string::npos) {
    auto leitura = response.lerTudo();
    const std::string corpo = co_await std::move(leitura);
    if (status > 399) throw LlmException::http(status, corpo, provedor);
    ojson valor = ojson::parse(corpo, nullptr, false);
    if (valor.is_discarded() || !valor.is_object()) {
      throw LlmException("O provedor devolveu uma imagem em formato inválido.");
    }
    co_return ValorJson(std::move(valor));
  }

  LeitorDeEventos leitor(aoProgresso, provedor);
  transporte::DivisorDeLinhas divisor;
  std::vector<std::string> linhas;
  std::size_t recebidos = 0;
  auto pedacos = response.pedacos();
  for (bool fim = false; !fim;) {
    linhas.clear();
    std::optional<std::string> pedaco = co_await pedacos.proximo();
    if (pedaco) {
      recebidos += pedaco->size();
      if (recebidos > kMaximoDoFluxo) throw LlmException("O resultado da imagem ultrapassa o limite.");
      divisor.alimentar(*pedaco, linhas);
    } else {
      divisor.terminar(linhas);
      fim = true;
    }
    for (const auto& l : linhas) {
      // Returning drops the stream: what follows the result is never read.
      if (auto resultado = leitor.linha(l)) co_return ValorJson(std::move(*resultado));
    }
  }
  throw LlmException("A geração terminou sem um resultado confirmado.");
}

base::Tarefa<std::string> _baixarImagem(transporte::ClienteHttp& cliente, std::string url, std::string versao,
                                        std::string provedor, std::chrono::milliseconds limite) {
  base::Cancelamento fim;
  auto esgotou = std::make_shared<bool>(false);
  base::EscopoDeTarefas relogio;
  relogio.disparar(vencerEm(limite, fim, esgotou), "prazo do download da imagem");

  transporte::PedidoHttp pedido("GET", url, fim);
  pedido.cabecalho("Accept", "image/*");
  pedido.cabecalho("User-Agent", "ChatZereziIA/" + versao);
  std::string bytes;
  try {
    auto envio = transporte::sendOrThrow(cliente, pedido);
    transporte::RespostaEmFluxo r = co_await std::move(envio);
    const int status = r.status();
    if (status > 399) {
      auto leitura = r.lerTudo();
      const std::string corpo = co_await std::move(leitura);
      throw LlmException(humanError(status, corpo, provedor), {.status = status});
    }
    const std::string tamanho = base::aparar(r.cabecalho("content-length"));
    std::uint64_t declarado = 0;
    const auto [fimDoNumero, erro] = std::from_chars(tamanho.data(), tamanho.data() + tamanho.size(), declarado);
    if (!tamanho.empty() && erro == std::errc() && fimDoNumero == tamanho.data() + tamanho.size() &&
        declarado > kMaximoDaImagem) {
      throw LlmException(kGrande);
    }
    auto pedacos = r.pedacos();
    for (;;) {
      std::optional<std::string> pedaco = co_await pedacos.proximo();
      if (!pedaco) break;
      bytes += *pedaco;
      // Leaving drops the stream, which stops the download.
      if (bytes.size() > kMaximoDaImagem) throw LlmException(kGrande);
    }
  } catch (const base::TarefaCancelada&) {
    if (!*esgotou) throw;
    throw LlmException(kNaoBaixou);
  }
  if (bytes.empty()) throw LlmException("A imagem gerada veio vazia.");
  co_return bytes;
}

base::Tarefa<ImagemGerada> _gerarImagem(OpenAiCompat transporte, std::string apiKey, std::string model,
                                        std::string prompt, ProviderProfile profile, std::string size,
                                        AoProgressoDaImagem aoProgresso, LimitesDaImagem limites) {
  const std::string descricao = base::aparar(prompt);
  if (descricao.empty()) throw LlmException("A descrição da imagem veio vazia.");

  auto cliente = transporte::newClient();
  // Progress reaches the caller only while the generation runs.
  auto ativa = std::make_shared<bool>(true);
  struct Desativar {
    std::shared_ptr<bool> ativa;
    ~Desativar() { *ativa = false; }
  } desativar{ativa};
  AoProgressoDaImagem encaminhar;
  if (aoProgresso) {
    encaminhar = [ativa, aoProgresso](const ValorJson& p) {
      if (*ativa) aoProgresso(p);
    };
  }
  // Failures of any other provider name it (its 402 is not the maker's balance).
  std::string provedor;
  if (!OpenAiCompat::ehServidorDaCasa(profile)) {
    provedor = base::aparar(profile.name);
    if (provedor.empty()) provedor = hostDoEndereco(profile.baseUrl);
  }

  base::Cancelamento fim;
  auto esgotou = std::make_shared<bool>(false);
  base::EscopoDeTarefas relogio;
  relogio.disparar(vencerEm(limites.geracao, fim, esgotou), "prazo da imagem");

  transporte::PedidoHttp pedido("POST", OpenAiCompat::_url(profile, "/images/generations"), fim);
  pedido.cabecalhos(transporte._headers(apiKey, profile, static_cast<bool>(aoProgresso)));
  ojson corpo{{"model", model}, {"prompt", descricao}};
  if (const std::string tamanho = base::aparar(size); !tamanho.empty()) corpo["size"] = tamanho;
  pedido.corpo(corpo.dump());

  ValorJson resposta;
  try {
    auto envio = transporte::sendOrThrow(*cliente, pedido);
    transporte::RespostaEmFluxo r = co_await std::move(envio);
    auto leitura = _resultadoDaImagem(r, encaminhar, provedor);
    resposta = co_await std::move(leitura);
  } catch (const base::TarefaCancelada&) {
    if (!*esgotou) throw;
    throw LlmException(kDemorou);
  }

  const ojson& j = resposta.json();
  auto data = j.find("data");
  if (data == j.end() || !data->is_array() || data->empty() || !(*data)[0].is_object()) {
    throw LlmException("O provedor não devolveu nenhuma imagem.");
  }
  const ojson& primeira = (*data)[0];
  ImagemGerada imagem;
  if (auto rp = primeira.find("revised_prompt"); rp != primeira.end() && !rp->is_null()) {
    imagem.promptRevisado = base::aparar(textoDaResposta(*rp));
  }
  imagem.sensivel = campo::booleano(primeira, "sensitive", false) || campo::booleano(primeira, "nsfw", false) ||
                    campo::booleano(primeira, "explicit", false) || campo::booleano(j, "sensitive", false);

  std::string carga;
  if (auto b = primeira.find("b64_json"); b != primeira.end() && !b->is_null()) {
    carga = base::aparar(textoDaResposta(*b));
  } else if (auto b2 = primeira.find("base64"); b2 != primeira.end() && !b2->is_null()) {
    carga = base::aparar(textoDaResposta(*b2));
  }
  if (!carga.empty()) {
    auto bytes = decodificarBase64(carga);
    if (!bytes) throw LlmException("A imagem em Base64 devolvida pelo provedor está inválida.");
    imagem.bytes = std::move(*bytes);
    co_return imagem;
  }

  std::string url;
  if (auto u = primeira.find("url"); u != primeira.end() && !u->is_null()) url = base::aparar(textoDaResposta(*u));
  if (url.empty()) throw LlmException("O provedor não devolveu Base64 nem URL da imagem.");
  // Only https is followed: no plain HTTP, no data addresses.
  bool segura = false;
  if (GUri* uri = g_uri_parse(url.c_str(), G_URI_FLAGS_NONE, nullptr)) {
    const char* esquema = g_uri_get_scheme(uri);
    const char* host = g_uri_get_host(uri);
    segura = esquema && base::minusculasAscii(esquema) == "https" && host && *host;
    g_uri_unref(uri);
  }
  if (!segura) throw LlmException("O provedor devolveu uma URL de imagem insegura.");
  auto download = _baixarImagem(*cliente, url, transporte.versao(), provedor, limites.download);
  imagem.bytes = co_await std::move(download);
  co_return imagem;
}

base::Tarefa<ImagemGerada> gerarImagemComProgresso(OpenAiCompat transporte, AoProgressoDaImagem aoProgresso,
                                                   std::string apiKey, std::string model, std::string prompt,
                                                   ProviderProfile profile, std::string size) {
  if (!OpenAiCompat::ehServidorDaCasa(profile)) aoProgresso = nullptr;
  auto tarefa = _gerarImagem(std::move(transporte), std::move(apiKey), std::move(model), std::move(prompt),
                             std::move(profile), std::move(size), std::move(aoProgresso));
  co_return co_await std::move(tarefa);
}

} // namespace zerezi
