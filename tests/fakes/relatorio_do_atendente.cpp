// The attendant's messages report as the messaging service computes and
// exports it.
#include "tests/fakes/relatorio_do_atendente.hpp"

#include <cstdio>
#include <sstream>

namespace fakes {

using nlohmann::json;
using Consulta = std::map<std::string, std::string>;

struct RelatorioDoAtendente::Estado {
  std::vector<std::string> chaves;
  json relatorio = json::object();
  std::map<std::string, json> porDias;
  std::map<std::string, std::chrono::milliseconds> atrasos;
  struct Falha {
    unsigned status;
    std::string corpo;
    int vezes;
  };
  std::map<std::string, Falha> falhas;
};

namespace {

constexpr const char* kBase = "/zu/mensagens/atendente/relatorio";

std::string texto(const json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_null()) return {};
  return v.dump();
}

const json& campo(const json& o, const char* chave) {
  static const json nada;
  if (!o.is_object()) return nada;
  auto it = o.find(chave);
  return it == o.end() ? nada : *it;
}

// RFC 4180: a field with a comma, quote or line break goes in quotes, its
// quotes doubled.
std::string campoCsv(const std::string& s) {
  if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
  std::string r = "\"";
  for (char c : s) {
    if (c == '"') r += '"';
    r += c;
  }
  return r + "\"";
}

std::string linhaCsv(const std::vector<std::string>& campos) {
  std::string r;
  for (std::size_t i = 0; i < campos.size(); ++i) r += (i ? "," : "") + campoCsv(campos[i]);
  return r + "\r\n";
}

// UTF-8 to the PDF's WinAnsi (Latin-1 for what the reports use); the rest "?".
std::string winAnsi(const std::string& s) {
  std::string r;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      r += static_cast<char>(c);
    } else if ((c & 0xE0) == 0xC0 && i + 1 < s.size()) {
      const unsigned cp = ((c & 0x1F) << 6) | (static_cast<unsigned char>(s[++i]) & 0x3F);
      r += cp < 0x100 ? static_cast<char>(cp) : '?';
    } else {
      while (i + 1 < s.size() && (static_cast<unsigned char>(s[i + 1]) & 0xC0) == 0x80) ++i;
      r += '?';
    }
  }
  return r;
}

std::string textoPdf(const std::string& s) {
  std::string r = "(";
  for (char c : winAnsi(s)) {
    if (c == '(' || c == ')' || c == '\\') r += '\\';
    r += c;
  }
  return r + ")";
}

std::string pdfDeLinhas(const std::vector<std::string>& linhas) {
  std::string conteudo = "BT /F1 12 Tf 50 800 Td 16 TL\n";
  for (const auto& l : linhas) conteudo += textoPdf(l) + " Tj T*\n";
  conteudo += "ET\n";
  const std::vector<std::string> objetos = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 4 0 R >> >> "
      "/Contents 5 0 R >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
      "<< /Length " + std::to_string(conteudo.size()) + " >>\nstream\n" + conteudo + "endstream",
  };
  std::string pdf = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
  std::vector<std::size_t> posicoes;
  for (std::size_t i = 0; i < objetos.size(); ++i) {
    posicoes.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objetos[i] + "\nendobj\n";
  }
  const std::size_t xref = pdf.size();
  pdf += "xref\n0 " + std::to_string(objetos.size() + 1) + "\n0000000000 65535 f \n";
  for (std::size_t p : posicoes) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%010zu 00000 n \n", p);
    pdf += buf;
  }
  pdf += "trailer\n<< /Size " + std::to_string(objetos.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

std::string filtros(const Consulta& q) {
  std::string r;
  for (const char* k : {"conta", "agente", "membro"})
    if (auto it = q.find(k); it != q.end()) r += std::string(r.empty() ? "" : " ") + k + "=" + it->second;
  return r.empty() ? "todos" : r;
}

} // namespace

RelatorioDoAtendente::RelatorioDoAtendente(ServicoDeConta& servico, std::vector<std::string> chaves)
    : estado_(std::make_shared<Estado>()) {
  estado_->chaves = std::move(chaves);
  std::weak_ptr<Estado> fraco = estado_;
  auto rota = [this, fraco](const std::string& formato) {
    return [this, fraco, formato](const PedidoAoServico& p) -> RespostaDoServico {
      auto e = fraco.lock();
      if (!e) return {404, R"({"error":{"message":"sem rota"}})"};
      const auto chave = p.cabecalho("Authorization");
      bool conhecida = false;
      for (const auto& c : e->chaves) conhecida = conhecida || (chave && *chave == "Bearer " + c);
      if (!conhecida) return {401, R"({"error":{"type":"nao_autorizado","message":"Entre na sua conta."}})"};
      const Consulta q = camposDaConsulta(p.consulta);
      RespostaDoServico r;
      if (auto d = q.find("dias"); d != q.end())
        if (auto a = e->atrasos.find(d->second); a != e->atrasos.end()) r.atraso = a->second;
      if (auto f = e->falhas.find(formato); f != e->falhas.end() && f->second.vezes > 0) {
        --f->second.vezes;
        r.status = f->second.status;
        r.corpo = f->second.corpo;
        return r;
      }
      if (formato == "json") {
        r.corpo = respostaPara(q).dump();
      } else if (formato == "csv") {
        r.corpo = csvPara(q);
        r.cabecalhos = {{"Content-Type", "text/csv; charset=utf-8"}};
      } else {
        r.corpo = pdfPara(q);
        r.cabecalhos = {{"Content-Type", "application/pdf"}};
      }
      return r;
    };
  };
  servico.responder("GET", kBase, rota("json"));
  servico.responder("GET", std::string(kBase) + ".csv", rota("csv"));
  servico.responder("GET", std::string(kBase) + ".pdf", rota("pdf"));
}

RelatorioDoAtendente::~RelatorioDoAtendente() = default;

void RelatorioDoAtendente::relatorio(json resposta) { estado_->relatorio = std::move(resposta); }

void RelatorioDoAtendente::relatorioDosDias(const std::string& dias, json resposta) {
  estado_->porDias[dias] = std::move(resposta);
}

void RelatorioDoAtendente::atrasoDosDias(const std::string& dias, std::chrono::milliseconds atraso) {
  estado_->atrasos[dias] = atraso;
}

void RelatorioDoAtendente::falhar(const std::string& formato, unsigned status, std::string corpo, int vezes) {
  estado_->falhas[formato] = {status, std::move(corpo), vezes};
}

json RelatorioDoAtendente::respostaPara(const Consulta& consulta) const {
  if (auto d = consulta.find("dias"); d != consulta.end())
    if (auto r = estado_->porDias.find(d->second); r != estado_->porDias.end()) return r->second;
  return estado_->relatorio;
}

std::string RelatorioDoAtendente::csvPara(const Consulta& consulta) const {
  const json r = respostaPara(consulta);
  const json& total = campo(r, "total");
  std::string csv = linhaCsv({"periodo", texto(campo(r, "de")), texto(campo(r, "ate")), filtros(consulta)});
  csv += linhaCsv({"indicador", "valor"});
  csv += linhaCsv({"conversas", texto(campo(r, "conversas"))});
  for (const char* k : {"recebidas", "enviadas", "pct_ia", "pct_humano", "passagens", "sugestoes"})
    csv += linhaCsv({k, texto(campo(total, k))});
  csv += linhaCsv({"dia", "enviadas_ia", "enviadas_humano"});
  for (const json& d : campo(r, "por_dia").is_array() ? campo(r, "por_dia") : json::array())
    csv += linhaCsv({texto(campo(d, "dia")), texto(campo(d, "enviadas_ia")), texto(campo(d, "enviadas_humano"))});
  csv += linhaCsv({"canal", "recebidas", "enviadas_ia", "enviadas_humano", "passagens"});
  for (const json& c : campo(r, "por_canal").is_array() ? campo(r, "por_canal") : json::array())
    csv += linhaCsv({texto(campo(c, "canal_nome")), texto(campo(c, "recebidas")), texto(campo(c, "enviadas_ia")),
                     texto(campo(c, "enviadas_humano")), texto(campo(c, "passagens"))});
  return csv;
}

std::string RelatorioDoAtendente::pdfPara(const Consulta& consulta) const {
  const json r = respostaPara(consulta);
  const json& total = campo(r, "total");
  std::vector<std::string> linhas = {
      "Relatório de mensagens",
      "Período: " + texto(campo(r, "de")) + " a " + texto(campo(r, "ate")),
      "Filtros: " + filtros(consulta),
      "Conversas: " + texto(campo(r, "conversas")),
      "Recebidas: " + texto(campo(total, "recebidas")),
      "Respondidas pela IA: " + texto(campo(total, "pct_ia")) + "%",
  };
  for (const json& c : campo(r, "por_canal").is_array() ? campo(r, "por_canal") : json::array())
    linhas.push_back("Canal " + texto(campo(c, "canal_nome")) + ": " + texto(campo(c, "recebidas")));
  return pdfDeLinhas(linhas);
}

json RelatorioDoAtendente::exemplo() {
  return json::parse(R"({
    "de": "2026-12-02", "ate": "2026-12-31", "conversas": 42,
    "total": {"recebidas": 310, "enviadas": 280, "pct_ia": 62.5, "pct_humano": 37.5,
              "tempo_1a_resposta_s": 95, "tempo_1a_ia_s": 4.4, "tempo_1a_humano_s": 612,
              "passagens": 7, "sugestoes": 12, "sugestoes_usadas": 9},
    "opcoes": {"contas": [{"id": "whatsapp:1", "apelido": "Loja Centro"}, {"id": "site:w1", "apelido": "Site"}],
               "agentes": [{"id": "ag1", "nome": "Bia"}],
               "membros": [{"id": "u2", "nome": "Rui"}, {"id": "celular", "nome": "Aparelho"}]},
    "por_dia": [{"dia": "2026-12-29", "enviadas_ia": 10, "enviadas_humano": 4},
                {"dia": "2026-12-30", "enviadas_ia": 12, "enviadas_humano": 6},
                {"dia": "2026-12-31", "enviadas_ia": 8, "enviadas_humano": 2}],
    "passagens_por_motivo": [{"motivo": "pediu_humano", "n": 4}, {"motivo": "manual", "n": 3}],
    "por_canal": [{"canal_nome": "WhatsApp, \"Centro\"", "recebidas": 200, "enviadas_ia": 120,
                   "enviadas_humano": 60, "passagens": 5},
                  {"canal_nome": "Site", "recebidas": 110, "enviadas_ia": 55, "enviadas": 45, "passagens": 2}],
    "por_conta": [{"apelido": "Loja Centro", "recebidas": 200, "enviadas_ia": 120, "enviadas_humano": 60,
                   "passagens": 5}],
    "por_agente": [{"nome": "Bia", "recebidas": 310, "enviadas_ia": 175, "enviadas_humano": 105, "passagens": 7}],
    "por_membro": [{"id": "u2", "nome": "Rui", "enviadas": 70, "tempo_1a_resposta_s": 59.6},
                   {"id": "celular", "nome": "Aparelho", "enviadas": 35, "tempo_1a_resposta_s": 59.4}]
  })");
}

} // namespace fakes
