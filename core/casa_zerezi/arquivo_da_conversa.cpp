// The Markdown copy of a conversation that the person reads in chats/.
#include <optional>
#include <string>
#include <vector>

#include "base/texto.hpp"
#include "core/casa_zerezi/casa_zerezi_privado.hpp"
#include "core/memoria_projeto/plano_do_turno.hpp"

namespace zerezi::casa {

namespace {

bool seguroEmNome(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
         c == '-';
}

std::string autor(const std::string& papel) {
  if (papel == "user") return "Você";
  if (papel == "assistant") return "Zerezi";
  return "Sistema";
}

std::string corpo(const Message& m) {
  if (m.role == "assistant") {
    for (const auto& p : m.parts) {
      if (p.type() != "plano") continue;
      if (auto plano = PlanoDoTurno::ler(p.text())) return plano->texto;
      break;
    }
  }
  return m.text();
}

std::string semBranco(const std::optional<std::string>& v) {
  return v && !base::aparar(*v).empty() ? *v : std::string();
}

} // namespace

std::string nomeDoArquivo(const std::string& conversaId) {
  std::string r;
  // One "_" per character, not per byte of it.
  const std::string id = base::utf8Leniente(conversaId);
  for (std::size_t i = 0; i < id.size(); ++i) {
    const auto c = static_cast<unsigned char>(id[i]);
    if (seguroEmNome(c)) {
      r += static_cast<char>(c);
    } else if (c < 0x80 || (c & 0xC0) == 0xC0) {
      r += '_';
    }
  }
  return r + ".md";
}

std::string markdownDaConversa(const Conversation& conversa, const std::vector<Message>& mensagens) {
  std::vector<std::string> linhas;
  const std::string titulo = base::aparar(conversa.title);
  linhas.push_back("# " + (titulo.empty() ? std::string("Conversa") : titulo));
  linhas.emplace_back();
  linhas.push_back("- ID: `" + conversa.id() + "`");
  linhas.push_back("- Conta local: `" + (conversa.conta.empty() ? std::string("este aparelho") : conversa.conta) + "`");
  linhas.push_back("- Projeto: `" + (conversa.projeto.empty() ? std::string("nenhum") : conversa.projeto) + "`");
  linhas.push_back("- Modelo: `" + conversa.model + "`");
  linhas.push_back(std::string("- Sincronização: `") + (conversa.sincroniza ? "permitida" : "somente neste aparelho") +
                   "`");
  linhas.emplace_back();
  for (const auto& m : mensagens) {
    if (m.role == "system" && m.text().empty()) continue;
    linhas.push_back("## " + autor(m.role));
    linhas.emplace_back();
    linhas.push_back(corpo(m));
    linhas.emplace_back();
    for (const auto& p : m.parts) {
      if (p.type() != "image" && p.type() != "doc") continue;
      std::string arquivo = semBranco(p.path());
      if (arquivo.empty()) arquivo = semBranco(p.nome());
      if (arquivo.empty()) arquivo = "indisponível";
      linhas.push_back("- Arquivo local: `" + arquivo + "`");
    }
    if (!m.acoes.empty())
      linhas.push_back("- Ferramentas: " + std::to_string(m.acoes.size()) +
                       " ação(ões) registrada(s) no banco local.");
    linhas.emplace_back();
  }
  std::string texto;
  for (std::size_t i = 0; i < linhas.size(); ++i) {
    if (i) texto += '\n';
    texto += linhas[i];
  }
  return texto;
}

} // namespace zerezi::casa
