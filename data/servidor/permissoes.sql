-- What the operators may do in the registry, once duno-cli
-- copiar-para-servidor has made its structure: read and write the rows of
-- every table, never change the structure. Run by the owner of the database:
--
--   psql -U duno_dono -d duno -v operadores=duno_operadores -f permissoes.sql
--
-- Tables and sequences the owner makes later (a newer version's schema
-- upgrade) get the same rights.
\set ON_ERROR_STOP on

GRANT USAGE ON SCHEMA public TO :"operadores";
GRANT SELECT, INSERT, UPDATE, DELETE, TRUNCATE ON ALL TABLES IN SCHEMA public TO :"operadores";
GRANT USAGE, SELECT, UPDATE ON ALL SEQUENCES IN SCHEMA public TO :"operadores";
ALTER DEFAULT PRIVILEGES IN SCHEMA public GRANT SELECT, INSERT, UPDATE, DELETE, TRUNCATE ON TABLES TO :"operadores";
ALTER DEFAULT PRIVILEGES IN SCHEMA public GRANT USAGE, SELECT, UPDATE ON SEQUENCES TO :"operadores";
-- The statements the structure was made from are the owner's to write.
REVOKE INSERT, UPDATE, DELETE, TRUNCATE ON duno_esquema FROM :"operadores";
