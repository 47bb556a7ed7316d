-- Payment cards: types by number range, check digits, lengths and expiry
-- dates.  The expiry dates are computed from today's date (and not shown),
-- so that the answers stay the same on any day.
SELECT to_char(now() + interval '2 years', 'MM/YY') AS future,
       to_char(now() - interval '2 months', 'MM/YY') AS past \gset

SELECT what, n AS number, c.*
  FROM (VALUES ('Visa, spaced, in date', '4111 1111 1111 1111', :'future'),
               ('Visa', '4111111111111111', NULL),
               ('Mastercard', '5555555555554444', NULL),
               ('American Express', '378282246310005', NULL),
               ('Maestro', '6759649826438453', NULL),
               ('check digit wrong', '4111111111111112', NULL),
               ('too short', '41111111111111', NULL),
               ('in no range', '1234567890123452', NULL),
               ('expired', '4111111111111111', :'past'),
               ('month 13', '4111111111111111', '13/30'),
               ('not a date', '4111111111111111', 'ab/cd'),
               ('empty', '', NULL)) AS t(what, n, e),
       qev_validate_card(n, e) AS c;

-- The expiry may be left off.
SELECT valid, card_name FROM qev_validate_card('5555555555554444');
