// Received room attachments on this computer: fetched with the account key
// from the service's own origin, and written into a folder of this user's
// alone, never through a link someone left under the file's name.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <glib.h>
#include <libsoup/soup.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "base/json_campos.hpp"
#include "equipe/chat_compartilhado.hpp"
#include "equipe/equipe_estado.hpp"
#include "equipe/telas/sala/anexos_da_sala.hpp"
#include "mensagens/telas/gravador_de_voz.hpp"
#include "rede/chave_na_origem.hpp"
#include "rede/llm_exception.hpp"
#include "rede/transporte_http.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace copias_dos_anexos_detalhe {

using nlohmann::json;
namespace campo = base::campo;

constexpr std::chrono::milliseconds kPrazoDaCabeca{30000};
constexpr std::chrono::seconds kEntrePedacos{30};
constexpr std::size_t kPedaco = 64 * 1024;

std::string minusculas(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(g_ascii_tolower(c)); });
  return s;
}

// The account the work started under; a change drops what it would show.
struct Conta {
  std::string pessoa;
  std::int64_t geracao = 0;
  static Conta agora() { return {EquipeEstado::instance().contaAtual(), ChatCompartilhado::instance().geracaoDaConta()}; }
  bool mesma() const {
    const Conta c = agora();
    return !pessoa.empty() && c.pessoa == pessoa && c.geracao == geracao;
  }
};

void gravarTudo(int fd, const std::string& bytes) {
  std::size_t feito = 0;
  while (feito < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + feito, bytes.size() - feito);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw std::system_error(errno, std::generic_category(), "gravar a cópia do anexo");
    feito += static_cast<std::size_t>(n);
  }
  if (fsync(fd) != 0) throw std::system_error(errno, std::generic_category(), "gravar a cópia do anexo");
}

} // namespace copias_dos_anexos_detalhe

namespace cda = copias_dos_anexos_detalhe;

std::string nomeDoAnexoDaSala(const std::string& caminho) {
  const auto barra = caminho.rfind('/');
  if (barra == std::string::npos) return "clipboard.png";
  return caminho.substr(barra + 1);
}

std::string tipoDoAnexoDaSala(const std::string& nome) {
  static const std::pair<const char*, const char*> kTipos[] = {
      {"png", "image/png"},        {"jpg", "image/jpeg"}, {"jpeg", "image/jpeg"}, {"webp", "image/webp"},
      {"gif", "image/gif"},        {"pdf", "application/pdf"}, {"m4a", "audio/mp4"}, {"mp3", "audio/mpeg"},
      {"ogg", "audio/ogg"},        {"wav", "audio/wav"},  {"txt", "text/plain"}, {"md", "text/plain"},
  };
  const auto ponto = nome.rfind('.');
  if (ponto != std::string::npos) {
    const std::string ext = cda::minusculas(nome.substr(ponto + 1));
    for (const auto& [e, tipo] : kTipos)
      if (ext == e) return tipo;
  }
  return "application/octet-stream";
}

bool idDoAnexoDaSalaValido(const std::string& id) {
  return id.size() == 64 &&
         std::all_of(id.begin(), id.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::string nomeSeguroDoAnexo(const std::string& nome) {
  const std::string fonte = nome.empty() ? std::string("anexo") : nome;
  std::string r;
  for (std::size_t i = 0; i < fonte.size();) {
    const unsigned char c = static_cast<unsigned char>(fonte[i]);
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                    c == '_' || c == '-';
    r += ok ? static_cast<char>(c) : '_';
    // One "_" per letter: the continuation bytes of a UTF-8 letter go with it.
    ++i;
    if (c >= 0xC0)
      while (i < fonte.size() && (static_cast<unsigned char>(fonte[i]) & 0xC0) == 0x80) ++i;
  }
  return r;
}

std::string rotuloDoAnexoDaSala(const nlohmann::json& anexo) {
  const std::int64_t tamanho = std::max<std::int64_t>(0, cda::campo::inteiro(anexo, "tamanho").value_or(0));
  return cda::campo::texto(anexo, "nome", "anexo") + " · " + std::to_string(tamanho / 1024) + " KB";
}

std::string pastaDosAnexosDaSala() { return pastaSoDoUsuario("zerezi-anexos-da-equipe"); }

std::string gravarCopiaDoAnexo(const std::string& nome, const std::string& bytes) {
  if (nome.empty() || nome.find('/') != std::string::npos || nome == "." || nome == "..")
    throw std::invalid_argument("nome de cópia inválido");
  const std::string pasta = pastaDosAnexosDaSala();
  if (pasta.empty()) throw std::runtime_error("sem pasta para as cópias dos anexos");
  const int dir = open(pasta.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dir < 0) throw std::system_error(errno, std::generic_category(), "abrir a pasta das cópias");
  std::string parcial;
  int fd = -1;
  // A name nobody can guess, made new here: never an existing file or link.
  for (int i = 0; i < 32 && fd < 0; ++i) {
    char sufixo[17];
    g_snprintf(sufixo, sizeof sufixo, "%08x%08x", g_random_int(), g_random_int());
    parcial = ".parcial-" + std::string(sufixo);
    fd = openat(dir, parcial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    const int e = errno;
    close(dir);
    throw std::system_error(e, std::generic_category(), "criar a cópia do anexo");
  }
  try {
    cda::gravarTudo(fd, bytes);
  } catch (...) {
    close(fd);
    unlinkat(dir, parcial.c_str(), 0);
    close(dir);
    throw;
  }
  close(fd);
  // The rename replaces whatever stood under the name, a link included,
  // without ever writing through it.
  if (renameat(dir, parcial.c_str(), dir, nome.c_str()) != 0) {
    const int e = errno;
    unlinkat(dir, parcial.c_str(), 0);
    close(dir);
    throw std::system_error(e, std::generic_category(), "guardar a cópia do anexo");
  }
  close(dir);
  return pasta + "/" + nome;
}

base::Tarefa<std::string> baixarAnexoDaSala(nlohmann::json anexo, EquipeApi::Credencial credencial,
                                            std::string salaId) {
  const std::string id = cda::campo::formaDeTexto(anexo, "id");
  auto cliente = std::make_unique<transporte::ClienteHttp>(cda::kEntrePedacos);
  transporte::PedidoHttp pedido("GET", EquipeApi::enderecoDoAnexo(credencial.baseUrl, salaId, id));
  transporte::manterChaveNaOrigem(pedido.msg());
  soup_message_add_flags(pedido.msg(), SOUP_MESSAGE_NO_REDIRECT);
  pedido.cabecalho("Authorization", "Bearer " + credencial.chave);
  auto envio = transporte::sendOrThrow(*cliente, pedido, cda::kPrazoDaCabeca);
  transporte::RespostaEmFluxo resposta = co_await std::move(envio);
  if (resposta.status() != 200)
    throw LlmException(t("A plataforma não entregou este arquivo."), {.status = resposta.status()});
  const std::string declarado = resposta.cabecalho("Content-Length");
  if (!declarado.empty()) {
    std::uint64_t n = 0;
    if (g_ascii_string_to_unsigned(declarado.c_str(), 10, 0, G_MAXUINT64, &n, nullptr) && n > kMaiorAnexoDaSala)
      throw LlmException(t("Anexo grande demais (até 4 MB)."));
  }
  std::string corpo;
  for (;;) {
    const std::size_t antes = corpo.size();
    corpo.resize(antes + cda::kPedaco);
    auto leitura = resposta.lerEm(corpo.data() + antes, cda::kPedaco);
    const std::size_t lidos = co_await std::move(leitura);
    corpo.resize(antes + lidos);
    if (corpo.size() > kMaiorAnexoDaSala) throw LlmException(t("Anexo grande demais (até 4 MB)."));
    if (lidos == 0) break;
  }
  co_return corpo;
}

base::Tarefa<std::optional<std::string>> materializarAnexoDaEquipe(nlohmann::json anexo,
                                                                   std::optional<EquipeApi::Credencial> credencial,
                                                                   std::string salaId) {
  const cda::Conta conta = cda::Conta::agora();
  if (!credencial || conta.pessoa.empty()) co_return std::nullopt;
  const std::string id = cda::campo::formaDeTexto(anexo, "id");
  if (!idDoAnexoDaSalaValido(id)) co_return std::nullopt;
  auto baixar = baixarAnexoDaSala(anexo, *credencial, salaId);
  std::string bytes = co_await std::move(baixar);
  if (!conta.mesma()) co_return std::nullopt;
  const std::string nome = "equipe-" + id + "-" + nomeSeguroDoAnexo(cda::campo::texto(anexo, "nome", ""));
  auto gravar = base::emTrabalhador([nome, b = std::move(bytes)] { return gravarCopiaDoAnexo(nome, b); });
  std::string caminho = co_await std::move(gravar);
  if (!conta.mesma()) co_return std::nullopt;
  co_return caminho;
}

galeria::MidiaVisualizavel midiaDoAnexoDaEquipe(nlohmann::json anexo, std::optional<EquipeApi::Credencial> credencial,
                                                std::string salaId) {
  galeria::MidiaVisualizavel m;
  m.id = cda::campo::formaDeTexto(anexo, "id");
  m.nome = cda::campo::texto(anexo, "nome", "anexo");
  m.mime = cda::campo::texto(anexo, "tipo", "application/octet-stream");
  m.arquivo = [anexo = std::move(anexo), credencial = std::move(credencial), salaId = std::move(salaId)] {
    return materializarAnexoDaEquipe(anexo, credencial, salaId);
  };
  return m;
}

} // namespace zerezi
