// Reading the attachments of a conversation for its context: where a stored
// path may lead, the document text, OCR and stored-attachment marks of
// images, and the guard that keeps failed remote readings from repeating.
#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include <nlohmann/json.hpp>

#include "app/estado/familias/contexto_da_conversa.hpp"
#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/familias/projetos_remotos.hpp"
#include "app/estado/familias/provedores.hpp"
#include "app/estado/nucleo/familia.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/texto.hpp"
#include "core/documentos/documentos.hpp"
#include "core/documentos/extrator_remoto.hpp"
#include "core/mcp/mcp.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/content_part.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/item_da_biblioteca.hpp"
#include "data/registros/provider_profile.hpp"

namespace fs = std::filesystem;

namespace zerezi {

namespace {

constexpr std::int64_t kEsperaAposFalha = 600000;
constexpr std::int64_t kValidadeDaMarca = 259200000;
constexpr const char* kSemTextoNaImagem = "o OCR não achou texto nesta imagem";
constexpr const char* kServidorDaCasa = "zerezi_casa";
// The host names of the maker's own MCP servers.
constexpr std::string_view kHostsDaCasa[] = {"zerezi.ai", "mcp.zerezi.ai"};

bool estritamenteDentro(const fs::path& raiz, const fs::path& p) {
  auto r = raiz.begin(), q = p.begin();
  for (; r != raiz.end(); ++r, ++q) {
    if (r->empty()) continue; // a trailing separator
    if (q == p.end() || *r != *q) return false;
  }
  return q != p.end();
}

bool naBiblioteca(const fs::path& resolvido) {
  for (const auto& raiz : biblioteca::raizesDasMidias()) {
    std::error_code ec;
    fs::path r = fs::weakly_canonical(raiz, ec);
    if (ec) continue;
    if (estritamenteDentro(r, resolvido)) return true;
  }
  return false;
}

// The whole file, never through a link swapped in after the check, and only
// a regular file (a fifo or a device could hang the worker).
std::optional<std::string> lerArquivoRegular(const std::string& caminho) {
  const int fd = ::open(caminho.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  std::string r;
  r.reserve(static_cast<std::size_t>(st.st_size));
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    r.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return r;
}

bool hostDaCasa(const std::string& endereco) {
  GUri* uri = g_uri_parse(base::aparar(endereco).c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) return false;
  const std::string esquema = g_uri_get_scheme(uri) ? g_uri_get_scheme(uri) : "";
  const std::string host = g_uri_get_host(uri) ? base::minusculasAscii(g_uri_get_host(uri)) : "";
  g_uri_unref(uri);
  if (base::minusculasAscii(esquema) != "https") return false;
  return std::find(std::begin(kHostsDaCasa), std::end(kHostsDaCasa), host) != std::end(kHostsDaCasa);
}

} // namespace

std::int64_t ContextoDaConversa::_agoraDoContexto() const {
  return relogioDoContexto ? relogioDoContexto() : NucleoDoEstado::nowMs();
}

bool ContextoDaConversa::_falhouHaPouco(const std::string& chave) const {
  auto it = _falhasRecentes.find(chave);
  return it != _falhasRecentes.end() && _agoraDoContexto() - it->second < kEsperaAposFalha;
}

void ContextoDaConversa::permitirAnexoDaPessoa(const std::string& conversaId, const std::string& caminho) {
  std::error_code ec;
  const fs::path real = fs::canonical(caminho, ec);
  if (!ec) anexosDaPessoa_[conversaId].insert(real.string());
}

namespace {

struct Resolvido {
  AcessoAoArquivo acesso = AcessoAoArquivo::foraDasPastas;
  std::string real; // with links and ".." resolved, when legivel
};

Resolvido resolver(const std::string& caminho, const std::set<std::string>* anexados) {
  const fs::path p(caminho);
  if (caminho.empty() || !p.is_absolute()) return {};
  std::error_code ec;
  const fs::path real = fs::canonical(p, ec);
  if (ec) {
    // Not there: still outside when even the place it names is.
    const fs::path fraco = fs::weakly_canonical(p, ec);
    return {!ec && naBiblioteca(fraco) ? AcessoAoArquivo::ausente : AcessoAoArquivo::foraDasPastas, {}};
  }
  const std::string r = real.string();
  if (naBiblioteca(real)) return {AcessoAoArquivo::legivel, r};
  if (anexados) {
    if (anexados->contains(r)) return {AcessoAoArquivo::legivel, r};
    // The text extracted beside an attached document.
    if (r.ends_with(".txt") && anexados->contains(r.substr(0, r.size() - 4))) return {AcessoAoArquivo::legivel, r};
  }
  return {};
}

} // namespace

AcessoAoArquivo ContextoDaConversa::_acessoAoArquivo(const std::string& caminho, const std::string& conversaId) const {
  auto it = anexosDaPessoa_.find(conversaId);
  return resolver(caminho, it == anexosDaPessoa_.end() ? nullptr : &it->second).acesso;
}

base::Tarefa<std::optional<std::string>> ContextoDaConversa::_lerArquivo(std::string caminho, std::string conversaId) {
  auto it = anexosDaPessoa_.find(conversaId);
  const Resolvido r = resolver(caminho, it == anexosDaPessoa_.end() ? nullptr : &it->second);
  if (r.acesso != AcessoAoArquivo::legivel) co_return std::nullopt;
  auto ler = [real = r.real]() { return lerArquivoRegular(real); };
  std::optional<std::string> bytes = co_await base::emTrabalhador(std::move(ler));
  co_return bytes;
}

base::Tarefa<std::optional<std::string>> ContextoDaConversa::_lerDocumento(std::string caminho,
                                                                         std::string conversaId) {
  auto it = anexosDaPessoa_.find(conversaId);
  const Resolvido r = resolver(caminho, it == anexosDaPessoa_.end() ? nullptr : &it->second);
  if (r.acesso != AcessoAoArquivo::legivel) co_return std::nullopt;
  auto ler = Documentos::ler(r.real);
  Documentos::Leitura leitura = co_await std::move(ler);
  if (leitura.motivo) co_return std::nullopt;
  co_return leitura.texto;
}

base::Tarefa<std::optional<std::string>> ContextoDaConversa::_textoDoDocumento(ContentPart parte,
                                                                              std::string conversaId) {
  if (!parte.path()) co_return std::nullopt;
  auto lerTexto = _lerArquivo(parte.caminhoDoTexto(), conversaId);
  if (auto texto = co_await std::move(lerTexto)) co_return base::utf8Leniente(*texto);
  auto lerDocumento = _lerDocumento(*parte.path(), conversaId);
  co_return co_await std::move(lerDocumento);
}

base::Tarefa<std::optional<std::string>> ContextoDaConversa::_textoDaImagemPorOcr(ContentPart parte,
                                                                                 std::string conversaId) {
  if (!parte.path()) co_return std::nullopt;
  const std::string caminho = *parte.path();
  if (auto it = _ocrPorImagem.find(caminho); it != _ocrPorImagem.end()) co_return it->second;
  if (_falhouHaPouco("ocr:" + caminho)) co_return std::nullopt;
  auto leitura = _lerArquivo(caminho, conversaId);
  auto bytes = co_await std::move(leitura);
  if (!bytes) co_return std::nullopt; // a local failure is not remembered
  auto pedido = _lerImagemRemota(std::move(*bytes), parte.mime().value_or("image/jpeg"));
  LeituraDoc r = co_await std::move(pedido);
  if (!r.erro) {
    _ocrPorImagem[caminho] = r.texto;
    co_return r.texto;
  }
  if (*r.erro == kSemTextoNaImagem) {
    _ocrPorImagem[caminho] = "";
    co_return std::string();
  }
  _falhasRecentes["ocr:" + caminho] = _agoraDoContexto();
  co_return std::nullopt;
}

base::Tarefa<std::optional<std::string>> ContextoDaConversa::_marcaDeAnexoDaImagem(ContentPart parte,
                                                                                  std::string conversaId) {
  if (!parte.path()) co_return std::nullopt;
  const std::string caminho = *parte.path();
  std::optional<std::string> guardada;
  if (auto it = _marcasDeAnexo.find(caminho); it != _marcasDeAnexo.end()) {
    if (_agoraDoContexto() - it->second.first < kValidadeDaMarca) co_return it->second.second;
    guardada = it->second.second;
  }
  if (_falhouHaPouco("anexo:" + caminho)) co_return guardada;
  auto leitura = _lerArquivo(caminho, conversaId);
  auto bytes = co_await std::move(leitura);
  if (!bytes) co_return std::nullopt;
  auto pedido = _guardarAnexoRemoto(std::move(*bytes), parte.mime().value_or("image/jpeg"));
  LeituraDoc r = co_await std::move(pedido);
  if (!r.erro) {
    _marcasDeAnexo[caminho] = {_agoraDoContexto(), r.texto};
    co_return r.texto;
  }
  _falhasRecentes["anexo:" + caminho] = _agoraDoContexto();
  co_return guardada;
}

bool ContextoDaConversa::_mcpDaCasaNaConversa(const Conversation& conversa) const {
  const auto& s = app();
  const auto oferecidos = motorDeTurnos(s).mcpsOferecidosEm(&conversa);
  const auto texto = nucleo(s).store.servidoresMcp();
  if (!texto) return false;
  const auto lista = nlohmann::json::parse(*texto, nullptr, false);
  if (!lista.is_array()) return false;
  for (const auto& item : lista) {
    if (!item.is_object()) continue;
    const std::string slug = Store::slugMcp(item);
    if (slug == kServidorDaCasa || !oferecidos.contains(slug)) continue;
    const ServidorMcp servidor = ServidorMcp::fromJson(item);
    if (servidor.ligado && hostDaCasa(servidor.url)) return true;
  }
  return false;
}

namespace {

ExtratorRemoto::Conta contaDoExtrator(AppState& s) {
  ExtratorRemoto::Conta c;
  const ProviderProfile* casa = projetosRemotos(s).provedorDaCasa();
  if (!casa) return c;
  c.enderecoDaCasa = casa->baseUrl;
  c.chave = [&s, id = casa->id()]() { return provedoresEMotores(s).keyOf(id); };
  c.geracaoDaConta = [&s]() { return nucleo(s).store.geracaoDaConta(); };
  return c;
}

} // namespace

bool ContextoDaConversa::_extratorDisponivel() const {
  if (extracaoDoContexto) return extracaoDoContexto->disponivel && extracaoDoContexto->disponivel();
  return projetosRemotos(app()).provedorDaCasa() != nullptr;
}

base::Tarefa<LeituraDoc> ContextoDaConversa::_lerImagemRemota(std::string bytes, std::string mime) {
  if (extracaoDoContexto && extracaoDoContexto->lerImagem) {
    auto t = extracaoDoContexto->lerImagem(std::move(bytes), std::move(mime));
    co_return co_await std::move(t);
  }
  auto t = ExtratorRemoto::lerImagem(contaDoExtrator(app()), std::move(bytes), std::move(mime));
  co_return co_await std::move(t);
}

base::Tarefa<LeituraDoc> ContextoDaConversa::_guardarAnexoRemoto(std::string bytes, std::string mime) {
  if (extracaoDoContexto && extracaoDoContexto->guardarAnexo) {
    auto t = extracaoDoContexto->guardarAnexo(std::move(bytes), std::move(mime));
    co_return co_await std::move(t);
  }
  auto t = ExtratorRemoto::guardarAnexo(contaDoExtrator(app()), std::move(bytes), std::move(mime));
  co_return co_await std::move(t);
}

} // namespace zerezi
